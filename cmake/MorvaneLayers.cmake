# The layers of the program as facts of the build. Each app/<part> folder builds a library
# of records and services without windows, and its windows apart; a service library that
# reaches a widget, a message box or a window library in what its compiler sees stops the
# configuration here, naming the library and the chain of links that brings it in. A header
# of that kind included by a service source stops it as well, so a box cannot slip in
# through an include path either.

include(${CMAKE_CURRENT_LIST_DIR}/MorvaneClosure.cmake)

# The libraries without windows.
set(MORVANE_SERVICE_LIBRARIES
  MorvaneCore MorvaneLedger MorvaneBills MorvaneArchives MorvanePurchase MorvaneStocktake
  MorvaneMaintenance MorvaneQueries MorvaneStats MorvaneLinksCore MorvaneExchange)

# The shared libraries without windows beside them: the print engine's paging core, the
# archive code and the contract tables' rules. They stay so by the same checks, and link
# with every symbol defined, so a call into Qt's widgets cannot wait for the program.
set(MORVANE_CORE_LIBRARIES LantraCore QuarnPubCore ContractStore)

# What a library without windows may not reach: Qt's widgets, the message boxes, the shared
# controls and every windows library (the links' windows are the one not named *Windows; the
# archive library, the print engine and the contract library are the ones with dialogs).
function(mv_layer_forbidden item out)
  set(named mvmsgbox MorvaneControls MorvaneLinks QuarnPub Lantra Dorvell Sorrel Linnet)
  if(item MATCHES "^Qt[0-9]*::(Widgets|PrintSupport|Charts)$" OR item MATCHES "Windows$"
     OR item IN_LIST named)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Stops with a FATAL_ERROR at the first forbidden item that a program linking <target> would
# load, naming the chain of links to it. Every link counts: private ones, link-only ones, and
# every target a generator expression names, whatever its condition.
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

# The class headers of Qt's widget and print modules ("QMessageBox", "QPrinter", …), once.
function(mv_widget_header_names out)
  get_property(names GLOBAL PROPERTY MV_WIDGET_HEADER_NAMES)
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
          file(GLOB hs RELATIVE ${d} ${d}/Q*)
          list(APPEND names ${hs})
        endif()
      endforeach()
    endforeach()
    list(FILTER names EXCLUDE REGEX "\\.h$")
    set_property(GLOBAL PROPERTY MV_WIDGET_HEADER_NAMES "${names}")
  endif()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# No source of the library includes a header of Qt's widget or print modules (by class name
# or as <QtWidgets/…>), the message boxes, the grids or a window unit.
function(mv_check_service_includes target)
  mv_widget_header_names(widget_headers)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  foreach(src IN LISTS srcs)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(h|hpp|cpp|cc)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    file(STRINGS ${src} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      string(REGEX REPLACE "^.*/" "" name "${header}")
      if(header MATCHES "^Qt(Widgets|PrintSupport|Charts)(/|$)"
         OR name IN_LIST widget_headers
         OR name MATCHES "^(QApplication|MsgBox\\.h|AdvGrids\\.h|DBGridEh\\.h|frm_)")
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
        message(FATAL_ERROR "${rel} belongs to ${target}, a library without windows, but includes a window header: ${line}")
      endif()
    endforeach()
  endforeach()
endfunction()

# One small program per service library: the whole library (every object of it, not only what
# a program happens to call) linked into an empty main with Qt Core and Sql and the library's
# own links, and nothing else. A widget or a message box called anywhere in the library has no
# definition there, so the build stops at that program, named layer_<library>, with the
# symbol. The programs are made, never run.
function(mv_add_layer_programs)
  set(main ${CMAKE_BINARY_DIR}/layers/LayerMain.cpp)
  if(NOT EXISTS ${main})
    file(WRITE ${main} "// Links a service library whole, without widgets; see cmake/MorvaneLayers.cmake.\nint main() { return 0; }\n")
  endif()
  foreach(t IN LISTS MORVANE_SERVICE_LIBRARIES)
    get_target_property(type ${t} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    add_executable(layer_${t} ${main})
    set_target_properties(layer_${t} PROPERTIES
      AUTOMOC OFF
      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/layers)
    target_link_libraries(layer_${t} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${t}>" Qt6::Core Qt6::Sql)
  endforeach()
endfunction()

# The shared libraries without windows link with every symbol defined, for the same reason.
function(mv_close_core_libraries)
  if(MORVANE_SANITIZE)
    return()
  endif()
  foreach(t IN LISTS MORVANE_CORE_LIBRARIES)
    target_link_options(${t} PRIVATE "LINKER:--no-undefined")
  endforeach()
endfunction()

function(mv_check_service_layers)
  foreach(t IN LISTS MORVANE_SERVICE_LIBRARIES MORVANE_CORE_LIBRARIES)
    if(NOT TARGET ${t})
      message(FATAL_ERROR "The library ${t} is not defined; keep MORVANE_SERVICE_LIBRARIES and MORVANE_CORE_LIBRARIES in cmake/MorvaneLayers.cmake true")
    endif()
    mv_check_link_closure(${t})
    mv_check_service_includes(${t})
  endforeach()
  mv_add_layer_programs()
  mv_close_core_libraries()
endfunction()
