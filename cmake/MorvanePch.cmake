# Precompiled headers. A translation unit that reaches Qt's widgets spends much of its compile
# time parsing them with the Qt, standard and test headers, so each such target gets one
# precompiled header made of the heavy headers it can reach: Qt Core, Sql where it links it,
# the widget headers, and GoogleTest for the test programs. The libraries without windows (the
# service libraries of cmake/MorvaneLayers.cmake and everything else that reaches no widget)
# get none, which costs them nothing (see mv_apply_precompiled_headers); so a library without
# windows never sees a widget header this way either.

include(${CMAKE_CURRENT_LIST_DIR}/MorvaneClosure.cmake)

# The header sets.
set(MV_PCH_CORE <QString> <QStringList> <QVariant> <QList> <QHash> <QMap> <QObject>
  <QDate> <QDateTime> <QFile> <QDir> <QRegularExpression>
  <functional> <memory> <vector> <map> <algorithm>)
set(MV_PCH_SQL <QSqlDatabase> <QSqlQuery> <QSqlError> <QSqlRecord>)
set(MV_PCH_WIDGETS <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton>
  <QTableWidget> <QTreeWidget> <QComboBox> <QLayout> <QKeyEvent> <QApplication>)
set(MV_PCH_TEST <gtest/gtest.h>)

# No warning is turned off here: a whole build with these headers and warnings as errors
# passes as it stands. (GCC 12 once warned -Wrestrict inside the standard library's string
# code in FormatWithDecimals at -O3, with or without the headers; that line now writes its one
# character without a string literal.)

# One precompiled header per header set, made once by a small carrier library of that set and
# reused by every target of the set (a header each was about 150 MB, 60 of them most of the
# build folder). A target with compile options of its own (the sanitized fuzzers) keeps a
# header of its own, since a header made under other options does not fit it. The compiler
# warns of a header that does not fit (-Winvalid-pch, an error with warnings as errors), so a
# set that parts ways with its carrier shows at once.
function(mv_pch_carrier key headers links out)
  set(name mv_pch_${key})
  if(NOT TARGET ${name})
    set(src ${CMAKE_BINARY_DIR}/mv_pch/${key}.cpp)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/mv_pch)
    # Written only when it differs, so that a configure leaves the carriers built.
    file(CONFIGURE OUTPUT ${src} CONTENT "// The carrier of a shared precompiled header: nothing of its own.\n")
    add_library(${name} OBJECT ${src})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${name} PRIVATE ${links})
    target_precompile_headers(${name} PRIVATE ${headers})
    # The test programs build without optimisation (tests/CMakeLists.txt), and a header made
    # with it fits only code made without it.
    if(key MATCHES "_test$")
      target_compile_options(${name} PRIVATE -O0)
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(mv_apply_precompiled_headers)
  mv_collect_targets(${CMAKE_SOURCE_DIR} targets)
  # Every target starts with the options of the whole build; only those beyond them are its own.
  get_directory_property(base_options DIRECTORY ${CMAKE_SOURCE_DIR} COMPILE_OPTIONS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    # A target that asks for none (the layer programs' empty main) gets none: loading a shared
    # header costs more than compiling it alone.
    get_target_property(no_pch ${t} DISABLE_PRECOMPILE_HEADERS)
    if(no_pch)
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    set(cxx_count 0)
    foreach(s IN LISTS srcs)
      if(s MATCHES "\\.(cpp|cc|cxx)$")
        math(EXPR cxx_count "${cxx_count} + 1")
      endif()
    endforeach()
    # A precompiled header of its own costs about as much as two translation units; a target
    # with fewer sources than that gains nothing. A shared one costs nothing more.
    get_target_property(own_options ${t} COMPILE_OPTIONS)
    if(own_options)
      # An optimisation level of its own (the test programs' -O0 and the -O1 of what else the
      # tests folder builds) changes the code made, not the headers parsed, and a batch's one
      # warning less (cmake/MorvaneUnity.cmake) neither: the shared header still fits, the
      # test programs' own being made without optimisation too (mv_pch_carrier).
      list(REMOVE_ITEM own_options ${base_options} -O0 -O1 -Wno-subobject-linkage)
    else()
      set(own_options "")
    endif()
    # In a unity build (cmake/MorvaneUnity.cmake) a target compiles one translation unit a
    # batch: a header of its own pays only for a target of three batches or more.
    get_target_property(unity ${t} UNITY_BUILD)
    if(unity)
      get_target_property(batch ${t} UNITY_BUILD_BATCH_SIZE)
      if(batch GREATER 0)
        math(EXPR units "(${cxx_count} + ${batch} - 1) / ${batch}")
      else()
        set(units 1)
      endif()
      set(own_minimum 3)
    else()
      set(units ${cxx_count})
      set(own_minimum 2)
    endif()
    if(cxx_count LESS 1 OR (own_options AND units LESS own_minimum))
      continue()
    endif()
    mv_compile_closure(${t} closure)
    # Only code that reaches Qt's widgets gets a header. Without them the headers parse about
    # as fast as a precompiled one loads (the database layer's batch 32.3 CPU-seconds with it,
    # 33.6 without; a database test batch at -O0 39.6 and 39.5: reading the 135 MB file costs
    # the system time the parsing saves), and each such header cost about 25 CPU-seconds to
    # make with its carrier; with the widgets and GoogleTest it saves about 3 s a batch
    # (27.5 against 30.7), measured on the loaded machine, alternating, four times each.
    if(NOT "Qt6::Widgets" IN_LIST closure)
      continue()
    endif()
    set(headers ${MV_PCH_CORE})
    set(links Qt6::Core)
    set(key core)
    if("Qt6::Sql" IN_LIST closure)
      list(APPEND headers ${MV_PCH_SQL})
      list(APPEND links Qt6::Sql)
      string(APPEND key _sql)
    endif()
    list(APPEND headers ${MV_PCH_WIDGETS})
    list(APPEND links Qt6::Widgets)
    string(APPEND key _widgets)
    if("GTest::gtest" IN_LIST closure)
      list(APPEND headers ${MV_PCH_TEST})
      list(APPEND links GTest::gtest)
      string(APPEND key _test)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    if(own_options)
      target_precompile_headers(${t} PRIVATE ${headers})
    else()
      mv_pch_carrier(${key} "${headers}" "${links}" carrier)
      set_property(TARGET ${t} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${carrier})
    endif()
  endforeach()
endfunction()
