# Run by ctest as: cmake -DROOT=<source tree> -DWORK=<scratch folder> -DGENERATOR=<generator> -P LinkCases.cmake
# The table of which library of the program may link which (cmake/MorvaneProgramLinks.cmake),
# tried on a small tree of its own that uses the program's rules: each case is a few libraries
# made under app/<case>/ with their lines in the tree's table. All cases stand in one tree,
# configured once, which must stop naming each case that breaks the table (its library, the
# link and the table); the sound cases alone must configure.
cmake_minimum_required(VERSION 3.25)

set(cases "")
set(sound "")
set(table_lines "")

# link_case(<name> <what app/<name>/CMakeLists.txt says> TABLE <the case's lines of the table>
#           [NAMES <words an error about the case must hold>] [TOP <what the top folder says>] [SOUND])
# "@" in the texts stands for the case's name. Every case has the libraries A_@ and B_@ made in
# its folder; NAMES defaults to A_@.
function(link_case name body)
  cmake_parse_arguments(arg "SOUND" "TABLE;TOP" "NAMES" ${ARGN})
  # A body written as several strings, one after the other.
  list(JOIN arg_UNPARSED_ARGUMENTS "" more)
  string(APPEND body "${more}")
  set(dir ${WORK}/all/app/${name})
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${dir}/lib.cpp "int Part() { return 1; }\n")
  set(text "add_library(A_@ STATIC lib.cpp)\nadd_library(B_@ STATIC lib.cpp)\n${body}\n")
  foreach(part text arg_TABLE arg_TOP)
    string(REPLACE "@" "${name}" ${part} "${${part}}")
  endforeach()
  file(WRITE ${dir}/CMakeLists.txt "${text}")
  set(table_lines "${table_lines}${arg_TABLE}\n" PARENT_SCOPE)
  set_property(GLOBAL PROPERTY LINK_TOP_${name} "${arg_TOP}")
  if(NOT arg_NAMES)
    set(arg_NAMES A_@)
  endif()
  string(REPLACE "@" "${name}" arg_NAMES "${arg_NAMES}")
  set_property(GLOBAL PROPERTY LINK_NAMES_${name} "${arg_NAMES}")
  if(arg_SOUND)
    set(sound ${sound} ${name} PARENT_SCOPE)
  else()
    set(cases ${cases} ${name} PARENT_SCOPE)
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK})

# --- Sound: links the table allows, and links to libraries that are not the program's.
link_case(declared "target_link_libraries(A_@ PUBLIC B_@)" TABLE "mv_program_links(A_@ MAY_LINK B_@)\nmv_program_links(B_@)" SOUND)
link_case(declared_private "target_link_libraries(A_@ PRIVATE B_@)" TABLE "mv_program_links(A_@ MAY_LINK B_@)\nmv_program_links(B_@)"
          SOUND)
# A platform library, made beside app/, is the window fence's business, not the table's.
link_case(outside "target_link_libraries(A_@ PUBLIC Plat_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          TOP "add_library(Plat_@ STATIC app/@/lib.cpp)" SOUND)

# --- A link between two of the program's libraries that the table does not allow, by each
# way of linking.
link_case(undeclared_public "target_link_libraries(A_@ PUBLIC B_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          NAMES A_@ B_@)
link_case(undeclared_private "target_link_libraries(A_@ PRIVATE B_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          NAMES A_@ B_@)
link_case(undeclared_interface "target_link_libraries(A_@ INTERFACE B_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          NAMES A_@ B_@)
# Allowed the other way round only.
link_case(reversed "target_link_libraries(A_@ PUBLIC B_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@ MAY_LINK A_@)"
          NAMES A_@ B_@)
link_case(alias "add_library(Other_@ ALIAS B_@)\ntarget_link_libraries(A_@ PUBLIC Other_@)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" NAMES A_@ B_@)
link_case(genex "target_link_libraries(A_@ PUBLIC \"$<$<BOOL:0>:B_@>\")" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          NAMES A_@ B_@)
link_case(direct "set_property(TARGET A_@ PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT B_@)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" NAMES A_@ B_@)
# A library of the program in a folder below a part's, linked from another part's.
link_case(subfolder "add_subdirectory(windows)\ntarget_link_libraries(A_@ PUBLIC W_@)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)\nmv_program_links(W_@)" NAMES A_@ W_@)
file(MAKE_DIRECTORY ${WORK}/all/app/subfolder/windows)
file(WRITE ${WORK}/all/app/subfolder/windows/CMakeLists.txt "add_library(W_subfolder STATIC ../lib.cpp)\n")

# --- The same link written as no target: the library's file by its path (under the name its
# target gives the file, or a shared library's with a version), an -l item of that name or of a
# file, a linker's word among the links, a link option, an imported library of the file.
link_case(file_path "set_target_properties(B_@ PROPERTIES OUTPUT_NAME mv@)\n"
                    "target_link_libraries(A_@ PRIVATE \${CMAKE_BINARY_DIR}/lib/libmv@.a)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" NAMES A_@ B_@)
link_case(shared_file_path "add_library(S_@ SHARED lib.cpp)\ntarget_link_libraries(A_@ PUBLIC \${CMAKE_BINARY_DIR}/libS_@.so.1)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)\nmv_program_links(S_@)" NAMES A_@ S_@)
link_case(dash_l "set_target_properties(B_@ PROPERTIES OUTPUT_NAME mv@)\ntarget_link_libraries(A_@ PRIVATE -lmv@)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" NAMES A_@ B_@)
link_case(dash_l_file "target_link_libraries(A_@ INTERFACE -l:libB_@.a)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          NAMES A_@ B_@)
link_case(linker_word "target_link_libraries(A_@ PRIVATE -Wl,--no-as-needed,-lB_@,--as-needed)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" NAMES A_@ B_@)
link_case(link_option "target_link_options(A_@ INTERFACE \"LINKER:-lB_@\")" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          NAMES A_@ B_@)
link_case(imported_file "add_library(Imp_@ STATIC IMPORTED GLOBAL)\n"
                        "set_target_properties(Imp_@ PROPERTIES IMPORTED_LOCATION \${CMAKE_BINARY_DIR}/libB_@.a)\n"
                        "target_link_libraries(A_@ PRIVATE Imp_@)"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" NAMES A_@ B_@ Imp_@)
# Through an interface library that hands the link on: one beside app/; one of the program whose
# own line allows the link; one behind another, named in a generator expression, handing on the
# file straight to programs.
link_case(interface_bridge "target_link_libraries(A_@ PRIVATE Mid_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          TOP "add_library(Mid_@ INTERFACE)\ntarget_link_libraries(Mid_@ INTERFACE B_@)" NAMES A_@ B_@ Mid_@)
link_case(program_bridge "add_library(Mid_@ INTERFACE)\ntarget_link_libraries(Mid_@ INTERFACE B_@)\n"
                         "target_link_libraries(A_@ PUBLIC Mid_@)"
          TABLE "mv_program_links(A_@ MAY_LINK Mid_@)\nmv_program_links(B_@)\nmv_program_links(Mid_@ MAY_LINK B_@)"
          NAMES A_@ B_@ Mid_@)
set(chain "add_library(Inner_@ INTERFACE)\n"
          "set_property(TARGET Inner_@ PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT \${CMAKE_BINARY_DIR}/libB_@.a)\n"
          "add_library(Outer_@ INTERFACE)\ntarget_link_libraries(Outer_@ INTERFACE \"$<BUILD_INTERFACE:Inner_@>\")")
string(JOIN "" chain ${chain})
link_case(bridge_chain "target_link_libraries(A_@ PRIVATE Outer_@)" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)" TOP "${chain}"
          NAMES A_@ B_@ Outer_@ Inner_@)
# Sound: an allowed link written so, and what names no library of the program (system
# libraries, a folder named as one of them, an interface library linking none).
link_case(declared_file "set_target_properties(B_@ PROPERTIES OUTPUT_NAME mv@)\n"
                        "target_link_libraries(A_@ PRIVATE \${CMAKE_BINARY_DIR}/libmv@.a -lmv@ Mid_@)"
          TABLE "mv_program_links(A_@ MAY_LINK B_@)\nmv_program_links(B_@)"
          TOP "add_library(Mid_@ INTERFACE)\ntarget_link_libraries(Mid_@ INTERFACE B_@)" SOUND)
link_case(system_items "target_link_libraries(A_@ PRIVATE -lm \${CMAKE_DL_LIBS} Sys_@\n"
                       "  -Wl,--as-needed,-rpath,\${CMAKE_BINARY_DIR}/B_@)\n"
                       "target_link_options(A_@ PRIVATE -L\${CMAKE_BINARY_DIR}/B_@ \"LINKER:-Map,\${CMAKE_BINARY_DIR}/B_@.map\")"
          TABLE "mv_program_links(A_@)\nmv_program_links(B_@)"
          TOP "add_library(Sys_@ INTERFACE)\ntarget_link_libraries(Sys_@ INTERFACE -lz /usr/lib/libjpeg.so)" SOUND)

# --- The table itself: a library without a line, a line of no library, an allowed link to no
# library of the program.
link_case(no_line "" TABLE "mv_program_links(A_@)" NAMES B_@)
link_case(stray_line "" TABLE "mv_program_links(A_@)\nmv_program_links(B_@)\nmv_program_links(Gone_@)" NAMES Gone_@)
link_case(stray_allowed "" TABLE "mv_program_links(A_@ MAY_LINK Plat_@)\nmv_program_links(B_@)" TOP "add_library(Plat_@ STATIC app/@/lib.cpp)"
          NAMES A_@ Plat_@)

set(passed 0)
set(failed 0)
macro(verdict name ok detail)
  if(${ok})
    math(EXPR passed "${passed} + 1")
    message(STATUS "[  OK  ] ${name}")
  else()
    math(EXPR failed "${failed} + 1")
    message(STATUS "[FAILED] ${name}: ${detail}")
  endif()
endmacro()

# The tree of the cases named, with the table's lines of all (a line of a case left out names
# no library there, which the table refuses: only the cases' own lines are written).
function(write_tree tree names)
  set(text "cmake_minimum_required(VERSION 3.25)\nproject(Links LANGUAGES CXX)\ninclude(\"${ROOT}/cmake/MorvaneLayers.cmake\")\n")
  foreach(n IN LISTS names)
    get_property(top GLOBAL PROPERTY LINK_TOP_${n})
    string(APPEND text "add_subdirectory(app/${n})\n${top}\n")
    if(NOT tree STREQUAL "${WORK}/all")
      file(COPY ${WORK}/all/app/${n} DESTINATION ${tree}/app)
    endif()
  endforeach()
  string(APPEND text "mv_check_program_links()\n")
  file(WRITE ${tree}/CMakeLists.txt "${text}")
endfunction()

# The errors of a configuration, one a list item, with CMake's line wrapping undone.
function(error_chunks text out)
  string(REGEX REPLACE "\n[ \t]+" " " text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REGEX REPLACE "CMake Error" ";CMake Error" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Whether one error holds every word the case names, and the table's file.
function(names_case chunks name out)
  set(${out} FALSE PARENT_SCOPE)
  get_property(words GLOBAL PROPERTY LINK_NAMES_${name})
  foreach(c IN LISTS chunks)
    set(all TRUE)
    foreach(w IN ITEMS ${words} cmake/MorvaneProgramLinks.cmake)
      if(NOT c MATCHES "(^|[^A-Za-z0-9_])${w}([^A-Za-z0-9_]|$)")
        set(all FALSE)
      endif()
    endforeach()
    if(all)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# --- Every case in one tree: each case that breaks the table is named; no sound one is.
file(WRITE ${WORK}/all/cmake/MorvaneProgramLinks.cmake "${table_lines}")
write_tree(${WORK}/all "${sound};${cases}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/all -B ${WORK}/all/build -G ${GENERATOR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
error_chunks("${out}${err}" chunks)
foreach(name IN LISTS cases)
  names_case("${chunks}" ${name} named)
  verdict(${name} named "no error names the library, the link and the table:\n${out}${err}")
endforeach()
foreach(name IN LISTS sound)
  set(stopped FALSE)
  foreach(c IN LISTS chunks)
    if(c MATCHES "_${name}([^A-Za-z0-9_]|$)")
      set(stopped TRUE)
    endif()
  endforeach()
  if(stopped)
    verdict("${name} (among the others)" FALSE "a sound case was named:\n${out}${err}")
  else()
    verdict("${name} (among the others)" TRUE "")
  endif()
endforeach()
if(rc EQUAL 0)
  verdict("every case configured" FALSE "the configuration stopped nothing")
endif()

# --- The sound cases alone configure, with their own lines of the table only.
set(lines "")
foreach(name IN LISTS sound)
  file(READ ${WORK}/all/cmake/MorvaneProgramLinks.cmake all_lines)
  string(REGEX MATCHALL "mv_program_links\\([A-Za-z]+_${name}[ )][^\n]*" own "${all_lines}")
  list(JOIN own "\n" own)
  string(APPEND lines "${own}\n")
endforeach()
file(WRITE ${WORK}/sound/cmake/MorvaneProgramLinks.cmake "${lines}")
write_tree(${WORK}/sound "${sound}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/sound -B ${WORK}/sound/build -G ${GENERATOR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  verdict("the sound cases configure" TRUE "")
else()
  verdict("the sound cases configure" FALSE "exit ${rc}\n${out}${err}")
endif()

message(STATUS "${passed} passed, ${failed} failed")
if(failed GREATER 0)
  message(FATAL_ERROR "the table of the program's links let a link through, or stopped a sound one")
endif()
