# Unity builds. A translation unit here spends much of its time on what every file of its
# target shares: loading the precompiled header, parsing the program's own headers (the
# database layer, the services, the harness) and instantiating the same templates again, and
# the test programs are over a hundred targets of a few files each. Compiling a target's
# sources in batches, one translation unit a batch, does that shared work once a batch.
#
# The files of one batch share one translation unit, so two of them may not define the same
# name at file level (an anonymous-namespace helper or constant, a static function). Such a
# clash stops the build at the batch that holds both files, naming the second definition:
# rename the file-local name, or leave the file out of the batch with
#   set_source_files_properties(<file> TARGET_DIRECTORY <target> PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# or, where renaming would tangle a file that others change, keep the files apart in batches of
# their own with mv_unity_apart() below. Configure with -DMORVANE_UNITY=OFF to compile file by file (a developer's rebuild of one
# edited file is then one file, not its batch).

include(${CMAKE_CURRENT_LIST_DIR}/MorvaneClosure.cmake)

option(MORVANE_UNITY "Compile each target's C++ sources in batches (unity build)" ON)
# Files per batch: large enough that the shared work is paid seldom, small enough that a
# target of many files still spreads over the cores and that an edit rebuilds one batch.
set(MORVANE_UNITY_BATCH 16 CACHE STRING "C++ files per batch of a unity build")

# mv_unity_apart(<target> <file>...)
#
# The files named define the same file-local names (each its own helper or constant of one
# name), so no two of them may share a batch: the target's batches are then made here, with
# the files of each such set in different batches and the other files filling the batches
# evenly. Call it beside the target; a file may be in several sets.
function(mv_unity_apart target)
  get_target_property(dir ${target} SOURCE_DIR)
  set(files "")
  foreach(f IN LISTS ARGN)
    if(NOT IS_ABSOLUTE ${f})
      set(f ${dir}/${f})
    endif()
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "mv_unity_apart(${target}): no file ${f}")
    endif()
    list(APPEND files ${f})
  endforeach()
  get_property(sets GLOBAL PROPERTY MV_UNITY_APART_${target})
  list(LENGTH sets n)
  set_property(GLOBAL PROPERTY MV_UNITY_APART_${target}_${n} "${files}")
  set_property(GLOBAL APPEND PROPERTY MV_UNITY_APART_${target} ${n})
endfunction()

# The batches of <target> (cxx sources <sources>, absolute) when some of its files must stay
# apart: each file gets the least filled batch that holds none of the files it must stay
# apart from, the files of the sets first.
function(mv_unity_groups target sources batch)
  get_property(set_ids GLOBAL PROPERTY MV_UNITY_APART_${target})
  list(LENGTH sources n)
  math(EXPR groups "(${n} + ${batch} - 1) / ${batch}")
  set(ordered "")
  foreach(id IN LISTS set_ids)
    get_property(members GLOBAL PROPERTY MV_UNITY_APART_${target}_${id})
    list(LENGTH members m)
    if(m GREATER groups)
      set(groups ${m})
    endif()
    foreach(f IN LISTS members)
      if(NOT f IN_LIST sources)
        message(FATAL_ERROR "mv_unity_apart(${target}): ${f} is not a C++ source of ${target}")
      endif()
      string(MD5 key "${f}")
      list(APPEND apart_${key} ${members})
      list(APPEND ordered ${f})
    endforeach()
  endforeach()
  list(APPEND ordered ${sources})
  list(REMOVE_DUPLICATES ordered)
  math(EXPR last "${groups} - 1")
  foreach(g RANGE ${last})
    set(fill_${g} 0)
  endforeach()
  foreach(f IN LISTS ordered)
    string(MD5 key "${f}")
    set(taken "")
    foreach(other IN LISTS apart_${key})
      string(MD5 okey "${other}")
      if(DEFINED group_${okey} AND NOT other STREQUAL f)
        list(APPEND taken ${group_${okey}})
      endif()
    endforeach()
    set(best "")
    foreach(g RANGE ${last})
      if(g IN_LIST taken)
        continue()
      endif()
      if(best STREQUAL "" OR fill_${g} LESS fill_${best})
        set(best ${g})
      endif()
    endforeach()
    if(best STREQUAL "")
      math(EXPR groups "${groups} + 1")
      math(EXPR last "${groups} - 1")
      set(best ${last})
      set(fill_${best} 0)
    endif()
    set(group_${key} ${best})
    math(EXPR fill_${best} "${fill_${best}} + 1")
    set_source_files_properties(${f} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "batch${best}")
  endforeach()
  set_property(TARGET ${target} PROPERTY UNITY_BUILD_MODE GROUP)
endfunction()

function(mv_apply_unity_builds)
  if(NOT MORVANE_UNITY)
    return()
  endif()
  mv_collect_compiled_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(srcs ${t} SOURCES)
    set(cxx "")
    foreach(s IN LISTS srcs)
      if(s MATCHES "\\.(cpp|cc|cxx)$" AND NOT s MATCHES "\\$<")
        if(NOT IS_ABSOLUTE ${s})
          set(s ${dir}/${s})
        endif()
        list(APPEND cxx ${s})
      endif()
    endforeach()
    list(LENGTH cxx cxx_count)
    # A target of one file has nothing to share (its moc file aside, which is small).
    if(cxx_count LESS 2)
      continue()
    endif()
    set_target_properties(${t} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${MORVANE_UNITY_BATCH})
    # GCC warns of a type defined outside the main file that uses a type of an anonymous
    # namespace (a test fixture in one and the TEST_F class made from it, a helper member of a
    # file-local class): in a header that several files include, each would get its own copy.
    # In a batch every file is "outside the main file" yet included once, so the warning says
    # nothing there. Headers keep the check in a build without batches (MORVANE_UNITY=OFF).
    target_compile_options(${t} PRIVATE -Wno-subobject-linkage)
    get_property(apart GLOBAL PROPERTY MV_UNITY_APART_${t} SET)
    if(apart)
      mv_unity_groups(${t} "${cxx}" ${MORVANE_UNITY_BATCH})
    endif()
  endforeach()
endfunction()
