# The layers of the program as facts of the build. Each app/<part> folder builds a library
# of records and services without windows, and its windows apart. A library without windows
# is declared once, with mv_add_service_library(); the declaration is what fences it: at the
# end of the configuration every declared library is checked, and a library that reaches a
# widget, a message box or a window library in what it links, or holds a file that includes
# such a header, stops the configuration here, naming the library and the chain of links or
# the file. Each one also gets a layer program that links it without widgets, so a widget
# call that slipped past every check stops the build.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/MorvaneClosure.cmake)

# The folders under app/ whose own libraries have windows; every library defined directly in
# any other app/<part> folder is a library without windows and must be declared as one.
set(MORVANE_WINDOW_PARTS controls main)

# mv_add_service_library(<name> STATIC|SHARED [SHARED_FOLDER] <sources>...)
#
# Makes the library without windows <name> and fences it. Its checks read every C++ file of
# its folder (not only the sources listed, so a header left out of the list counts), every
# source listed (inside generator expressions too) and every header those include from the
# program's own folders. SHARED_FOLDER: the folder holds a library with windows as well (the
# print engine, the archive code, the contracts), so only the listed sources and what they
# include are read. A shared one links with every symbol defined, so a call into Qt's widgets
# cannot wait for the program to bring them.
function(mv_add_service_library name type)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SHARED_FOLDER" "" "")
  if(NOT type MATCHES "^(STATIC|SHARED)$")
    message(FATAL_ERROR "mv_add_service_library(${name}): the type is STATIC or SHARED, not ${type}")
  endif()
  add_library(${name} ${type} ${arg_UNPARSED_ARGUMENTS})
  set_property(GLOBAL APPEND PROPERTY MV_SERVICE_LIBRARIES ${name})
  if(arg_SHARED_FOLDER)
    set_property(TARGET ${name} PROPERTY MV_SHARED_FOLDER TRUE)
  endif()
endfunction()

# The name a link item stands for when it is no target: "Qt6Widgets" of "-lQt6Widgets",
# "/usr/lib/…/libQt6Widgets.so.6" or "libQt6Widgets.a", in lower case.
function(mv_link_item_base item out)
  set(base "${item}")
  string(REGEX REPLACE "^-l" "" base "${base}")
  string(REGEX REPLACE "^.*[/\\\\]" "" base "${base}")
  string(REGEX REPLACE "\\.(so|a|dylib)(\\.[0-9]+)*$" "" base "${base}")
  string(REGEX REPLACE "^lib" "" base "${base}")
  string(TOLOWER "${base}" base)
  set(${out} "${base}" PARENT_SCOPE)
endfunction()

# The targets a library without windows may not reach: Qt's widget, print and chart modules,
# the message boxes, the shared controls and every library with windows (the links' windows
# are the one not named *Windows; the archive library, the print engine and the contract
# library are the ones with dialogs).
function(mv_forbidden_targets out)
  get_property(known GLOBAL PROPERTY MV_FORBIDDEN_TARGETS SET)
  if(known)
    get_property(named GLOBAL PROPERTY MV_FORBIDDEN_TARGETS)
    set(${out} ${named} PARENT_SCOPE)
    return()
  endif()
  set(named Qt6::Widgets Qt6::PrintSupport Qt6::Charts mvmsgbox MorvaneControls MorvaneLinks QuarnPub Lantra Dorvell
      Sorrel Linnet)
  mv_collect_targets(${CMAKE_SOURCE_DIR} all)
  foreach(t IN LISTS all)
    if(t MATCHES "Windows$")
      list(APPEND named ${t})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY MV_FORBIDDEN_TARGETS "${named}")
  set(${out} ${named} PARENT_SCOPE)
endfunction()

# The lower-case file names (see mv_link_item_base) of the forbidden targets, so that a link
# by plain name, -l item or full path is known by what it resolves to.
function(mv_forbidden_bases out)
  get_property(known GLOBAL PROPERTY MV_FORBIDDEN_BASES SET)
  if(NOT known)
    mv_forbidden_targets(targets)
    set(bases "")
    foreach(t IN LISTS targets)
      if(NOT TARGET ${t})
        continue()
      endif()
      if(t MATCHES "^Qt([0-9]*)::(.*)$")
        string(TOLOWER "qt6${CMAKE_MATCH_2}" b)
        list(APPEND bases ${b})
      endif()
      get_target_property(imported ${t} IMPORTED)
      if(imported)
        foreach(p IMPORTED_LOCATION IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NONE IMPORTED_SONAME
                  IMPORTED_SONAME_RELEASE)
          get_target_property(loc ${t} ${p})
          if(loc)
            mv_link_item_base("${loc}" b)
            list(APPEND bases ${b})
          endif()
        endforeach()
      else()
        get_target_property(output ${t} OUTPUT_NAME)
        if(NOT output)
          set(output ${t})
        endif()
        string(TOLOWER "${output}" b)
        list(APPEND bases ${b})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES bases)
    set_property(GLOBAL PROPERTY MV_FORBIDDEN_BASES "${bases}")
  endif()
  get_property(bases GLOBAL PROPERTY MV_FORBIDDEN_BASES)
  set(${out} "${bases}" PARENT_SCOPE)
endfunction()

function(mv_layer_forbidden item out)
  mv_forbidden_targets(targets)
  set(bad FALSE)
  if(item IN_LIST targets OR item MATCHES "^Qt[0-9]*::(Widgets|PrintSupport|Charts)$")
    set(bad TRUE)
  elseif(NOT TARGET ${item})
    mv_link_item_base("${item}" base)
    mv_forbidden_bases(bases)
    if(base IN_LIST bases)
      set(bad TRUE)
    endif()
  endif()
  set(${out} ${bad} PARENT_SCOPE)
endfunction()

# Stops with a FATAL_ERROR at the first forbidden item that a program linking <target> would
# load, naming the chain of links to it. Every link counts: private ones, link-only ones,
# plain names, -l items and full paths, and every target or library a generator expression
# names, whatever its condition.
function(mv_check_link_closure target)
  mv_link_closure(${target} closure)
  foreach(x p IN ZIP_LISTS closure closure_PATHS)
    mv_layer_forbidden(${x} bad)
    if(bad)
      message(FATAL_ERROR
        "${target} is a library without windows, but its link closure reaches ${x}:\n"
        "  ${p}\n"
        "Move what needs ${x} to the windows library, or hand the message back as a result.")
    endif()
  endforeach()
endfunction()

# The class headers of Qt's widget and print modules ("qmessagebox", "qprinter.h", …), in
# lower case, once.
function(mv_widget_header_names out)
  get_property(known GLOBAL PROPERTY MV_WIDGET_HEADER_NAMES SET)
  if(NOT known)
    set(names "")
    foreach(module Widgets PrintSupport Charts)
      if(NOT TARGET Qt6::${module})
        continue()
      endif()
      get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(d IN LISTS dirs)
        if(d MATCHES "/Qt${module}$")
          file(GLOB hs RELATIVE ${d} ${d}/*)
          list(APPEND names ${hs})
        endif()
      endforeach()
    endforeach()
    list(TRANSFORM names TOLOWER)
    # Qt Core's and Gui's own headers never count, whatever a module repeats of them.
    list(FILTER names EXCLUDE REGEX "^q(t?global|object|string|list|variant|stringlist|hash|map|metatype|namespace)(\\.h)?$")
    list(REMOVE_DUPLICATES names)
    set_property(GLOBAL PROPERTY MV_WIDGET_HEADER_NAMES "${names}")
  endif()
  get_property(names GLOBAL PROPERTY MV_WIDGET_HEADER_NAMES)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# The files of <target> to read: its folder's C++ files (unless it shares the folder), its
# listed sources, the files a generator expression among them names, and, followed from all
# of those, the headers they include that lie in the program's folders.
function(mv_service_files target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(shared_folder ${target} MV_SHARED_FOLDER)
  set(files "")
  if(NOT shared_folder)
    file(GLOB own LIST_DIRECTORIES false ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp ${dir}/*.cc ${dir}/*.cxx)
    list(APPEND files ${own})
  endif()
  foreach(src IN LISTS srcs)
    if(src MATCHES "\\$<")
      string(REGEX MATCHALL "[^<>:;,$]+\\.(h|hpp|cpp|cc|cxx)" named "${src}")
    else()
      set(named "${src}")
    endif()
    foreach(f IN LISTS named)
      if(NOT IS_ABSOLUTE ${f})
        set(f ${dir}/${f})
      endif()
      if(EXISTS ${f} AND f MATCHES "\\.(h|hpp|cpp|cc|cxx)$")
        list(APPEND files ${f})
      endif()
    endforeach()
  endforeach()
  # The program's own headers that those include, found beside the including file or in the
  # include folders of the target and its links, followed as far as they go.
  get_target_property(incs ${target} INCLUDE_DIRECTORIES)
  mv_compile_closure(${target} closure)
  foreach(l IN LISTS closure)
    if(TARGET ${l})
      get_target_property(li ${l} INTERFACE_INCLUDE_DIRECTORIES)
      if(li)
        list(APPEND incs ${li})
      endif()
    endif()
  endforeach()
  set(roots "")
  foreach(i IN LISTS incs)
    if(NOT i MATCHES "\\$<" AND i MATCHES "^${PROJECT_SOURCE_DIR}/")
      list(APPEND roots ${i})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES roots)
  list(REMOVE_DUPLICATES files)
  set(todo ${files})
  while(todo)
    list(POP_FRONT todo f)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(here ${f} DIRECTORY)
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      foreach(root IN ITEMS ${here} ${roots})
        if(EXISTS ${root}/${header})
          get_filename_component(found ${root}/${header} ABSOLUTE)
          if(NOT found IN_LIST files)
            list(APPEND files ${found})
            list(APPEND todo ${found})
          endif()
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# No file of the library includes a header of Qt's widget, print or chart modules (by class
# name, by file name in any case, or by a path through QtWidgets/, QtPrintSupport/,
# QtCharts/), the message boxes, the grids or a window unit.
function(mv_check_service_includes target)
  mv_widget_header_names(widget_headers)
  mv_service_files(${target} files)
  foreach(src IN LISTS files)
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      string(REGEX REPLACE "^.*/" "" name "${header}")
      string(TOLOWER "${name}" lname)
      string(TOLOWER "${header}" lheader)
      if(lheader MATCHES "(^|/)qt(widgets|printsupport|charts)(/|$)"
         OR lname IN_LIST widget_headers
         OR name MATCHES "^(QApplication|MsgBox\\.h|AdvGrids\\.h|DBGridEh\\.h|frm_)")
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        message(FATAL_ERROR "${rel} belongs to ${target}, a library without windows, but includes a window header: ${line}")
      endif()
    endforeach()
  endforeach()
endfunction()

# One small program per library without windows: the whole library (every object of a static
# one, not only what a program happens to call; a shared one, whose every symbol the linker
# must then find) linked into an empty main with Qt Core and Sql and the library's own links,
# and nothing else. A widget or a message box called anywhere in the library has no
# definition there, so the build stops at that program, named layer_<library>, with the
# symbol. The programs are made, never run.
function(mv_add_layer_program t)
  set(main ${CMAKE_BINARY_DIR}/layers/LayerMain.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "// Links a service library whole, without widgets; see cmake/MorvaneLayers.cmake.\nint main() { return 0; }\n")
  endif()
  get_target_property(type ${t} TYPE)
  add_executable(layer_${t} ${main})
  set_target_properties(layer_${t} PROPERTIES
    AUTOMOC OFF
    DISABLE_PRECOMPILE_HEADERS ON
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
  if(type STREQUAL "STATIC_LIBRARY")
    target_link_libraries(layer_${t} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${t}>" Qt6::Core Qt6::Sql)
  else()
    target_link_libraries(layer_${t} PRIVATE ${t} Qt6::Core Qt6::Sql)
    target_link_options(layer_${t} PRIVATE "LINKER:--no-allow-shlib-undefined")
    if(NOT MORVANE_SANITIZE)
      target_link_options(${t} PRIVATE "LINKER:--no-undefined")
    endif()
  endif()
endfunction()

# Every library defined directly in an app/<part> folder without windows is declared.
function(mv_check_undeclared_services declared)
  file(GLOB parts LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/app ${PROJECT_SOURCE_DIR}/app/*)
  foreach(part IN LISTS parts)
    if(part IN_LIST MORVANE_WINDOW_PARTS OR NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/app/${part})
      continue()
    endif()
    set(dir ${PROJECT_SOURCE_DIR}/app/${part})
    if(NOT EXISTS ${dir}/CMakeLists.txt)
      continue()
    endif()
    get_property(ts DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS ts)
      get_target_property(type ${t} TYPE)
      if(type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" AND NOT t IN_LIST declared)
        message(FATAL_ERROR
          "${t} in app/${part} is a library without windows, but it was made with add_library: "
          "declare it with mv_add_service_library() (cmake/MorvaneLayers.cmake), which fences it.")
      endif()
    endforeach()
  endforeach()
endfunction()

function(mv_check_service_layers)
  get_property(declared GLOBAL PROPERTY MV_SERVICE_LIBRARIES)
  mv_check_undeclared_services("${declared}")
  foreach(t IN LISTS declared)
    mv_check_link_closure(${t})
    mv_check_service_includes(${t})
    mv_add_layer_program(${t})
  endforeach()
endfunction()
