include_guard(GLOBAL)

# Every target defined in <dir> and the folders below it.
function(mv_collect_targets dir out)
  get_property(ts DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(s IN LISTS subs)
    mv_collect_targets(${s} sub)
    list(APPEND ts ${sub})
  endforeach()
  set(${out} ${ts} PARENT_SCOPE)
endfunction()

# The targets defined in <dir> and below that compile sources: libraries and programs.
function(mv_collect_compiled_targets dir out)
  mv_collect_targets(${dir} all)
  set(ts "")
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      list(APPEND ts ${t})
    endif()
  endforeach()
  set(${out} ${ts} PARENT_SCOPE)
endfunction()


# The names a generator expression in a link list may bring in: every word of it, whatever
# the conditions around it say, so "$<BUILD_INTERFACE:Qt6::Widgets>",
# "$<$<CONFIG:Debug>:MorvaneControls>" or "$<1:/usr/lib/libQt6Widgets.so>" count as links of
# what they name (a target, a library's plain name, -l item or file). The words of the
# expression's own syntax come along and name nothing.
function(mv_genex_links item out)
  string(REGEX MATCHALL "[A-Za-z0-9_.+-]+(::[A-Za-z0-9_.+-]+)*" words "${item}")
  list(FILTER words EXCLUDE REGEX "^[0-9]*$")
  list(REMOVE_DUPLICATES words)
  set(${out} ${words} PARENT_SCOPE)
endfunction()

# The walk behind both closures. COMPILE: <target>'s own links, then the interface links of
# every library reached; link-only items and generator expressions give no headers and are
# not followed. LINK: every link of every library reached, its own (LINK_LIBRARIES, the
# private links of a shared library too) and its interface ones, link-only items and
# generator expressions included (by every target they name, under any condition).
function(mv_walk_links target mode out)
  set(items "")
  set(paths "")
  set(seen ${target})
  set(todo ${target})
  string(MAKE_C_IDENTIFIER "${target}" id)
  set(path_${id} "${target}")
  while(todo)
    list(POP_FRONT todo t)
    string(MAKE_C_IDENTIFIER "${t}" tid)
    set(links "")
    if(NOT TARGET ${t})
      # An alias or imported library of another folder, by what it was noted to stand for
      # (mv_note_local_links).
      get_property(links GLOBAL PROPERTY MV_LOCAL_LINKS_${tid})
    else()
      get_target_property(imported ${t} IMPORTED)
      get_target_property(type ${t} TYPE)
      if(t STREQUAL target OR (mode STREQUAL "LINK" AND NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY"))
        get_target_property(l ${t} LINK_LIBRARIES)
        if(l)
          list(APPEND links ${l})
        endif()
      endif()
      get_target_property(il ${t} INTERFACE_LINK_LIBRARIES)
      if(il)
        list(APPEND links ${il})
      endif()
      # Links a library hands straight to every program that links it, past the libraries in
      # between.
      if(mode STREQUAL "LINK")
        get_target_property(direct ${t} INTERFACE_LINK_LIBRARIES_DIRECT)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
    endif()
    foreach(x IN LISTS links)
      # "::@(…)" marks links added from another folder; it names no library.
      if(x MATCHES "^::@")
        continue()
      endif()
      if(x MATCHES "^\\$<")
        if(NOT mode STREQUAL "LINK")
          continue()
        endif()
        mv_genex_links("${x}" named)
        set(step " -> ${x} ->")
      else()
        set(named ${x})
        set(step " ->")
      endif()
      foreach(n IN LISTS named)
        if(n IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${n})
        set(p "${path_${tid}}${step} ${n}")
        list(APPEND items ${n})
        list(APPEND paths "${p}")
        string(MAKE_C_IDENTIFIER "${n}" nid)
        get_property(noted GLOBAL PROPERTY MV_LOCAL_LINKS_${nid} SET)
        if(TARGET ${n} OR noted)
          set(path_${nid} "${p}")
          list(APPEND todo ${n})
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${items} PARENT_SCOPE)
  set(${out}_PATHS ${paths} PARENT_SCOPE)
endfunction()

# What a compiler of <target>'s sources sees: its own links (LINK_LIBRARIES), then the
# interface links (INTERFACE_LINK_LIBRARIES) of every library reached, transitively.
# Link-only items ($<LINK_ONLY:…>, the private links of a static library) give no headers and
# are not followed, nor are other conditions of the build. <out> gets every item reached
# (targets and plain library names), <out>_PATHS beside it, for each item, the chain of
# links that reaches it first ("A -> B -> Qt6::Widgets").
function(mv_compile_closure target out)
  mv_walk_links(${target} COMPILE walked)
  set(${out} ${walked} PARENT_SCOPE)
  set(${out}_PATHS ${walked_PATHS} PARENT_SCOPE)
endfunction()

# What a program linking <target> ends up loading (see mv_walk_links, LINK); <out> and
# <out>_PATHS as for mv_compile_closure.
function(mv_link_closure target out)
  mv_walk_links(${target} LINK walked)
  set(${out} ${walked} PARENT_SCOPE)
  set(${out}_PATHS ${walked_PATHS} PARENT_SCOPE)
endfunction()
