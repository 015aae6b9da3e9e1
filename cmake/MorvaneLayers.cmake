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

# What a service library may not reach: Qt's widgets, the message boxes, the shared controls
# and every windows library (the links' windows are the one not named *Windows).
function(mv_layer_forbidden item out)
  set(named mvmsgbox MorvaneControls MorvaneLinks)
  if(item MATCHES "^Qt[0-9]*::Widgets$" OR item MATCHES "Windows$" OR item IN_LIST named)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Stops with a FATAL_ERROR at the first forbidden item of what <target>'s compiler sees,
# naming the chain of links to it.
function(mv_check_link_closure target)
  mv_compile_closure(${target} closure)
  foreach(x p IN ZIP_LISTS closure closure_PATHS)
    mv_layer_forbidden(${x} bad)
    if(bad)
      message(FATAL_ERROR
        "${target} is a library without windows, but its compile closure reaches ${x}:\n"
        "  ${p}\n"
        "Move what needs ${x} to the windows library, or hand the message back as a result.")
    endif()
  endforeach()
endfunction()

# No source of the library includes a widget header, the message boxes, the grids or a
# window unit.
function(mv_check_service_includes target)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} SOURCES)
  foreach(src IN LISTS srcs)
    if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.(h|cpp)$")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${src})
      set(src ${dir}/${src})
    endif()
    file(STRINGS ${src} bad REGEX
      "#include [<\"](QWidget|QDialog|QTreeWidget|QLineEdit|QApplication|QMessageBox|QTableWidget|QToolButton|MsgBox\\.h|AdvGrids\\.h|DBGridEh\\.h|frm_)")
    if(bad)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      message(FATAL_ERROR "${rel} belongs to ${target}, a library without windows, but includes a window header: ${bad}")
    endif()
  endforeach()
endfunction()

function(mv_check_service_layers)
  foreach(t IN LISTS MORVANE_SERVICE_LIBRARIES)
    if(NOT TARGET ${t})
      message(FATAL_ERROR "The service library ${t} is not defined; keep MORVANE_SERVICE_LIBRARIES in cmake/MorvaneLayers.cmake true")
    endif()
    mv_check_link_closure(${t})
    mv_check_service_includes(${t})
  endforeach()
endfunction()
