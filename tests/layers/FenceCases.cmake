# Run by ctest as: cmake -DROOT=<source tree> -DWORK=<scratch folder> -DGENERATOR=<generator>
#                        -DQt6_DIR=<Qt's package folder> -DWIDGETS_FILE=<libQt6Widgets.so…> -P FenceCases.cmake
# Each case writes a small tree (a top folder that uses the program's layer rules and one
# service library in app/part), configures it, and checks what the configuration said.

# The untouched tree: a service library of one source and one header, linking Qt Core and Sql.
function(write_tree dir)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/app/part ${dir}/app/part/extra)
  file(WRITE ${dir}/CMakeLists.txt "
cmake_minimum_required(VERSION 3.25)
project(Fence LANGUAGES CXX)
set(Qt6_DIR \"${Qt6_DIR}\")
find_package(Qt6 REQUIRED COMPONENTS Core Sql Widgets)
include(\"${ROOT}/cmake/MorvaneLayers.cmake\")
add_subdirectory(app/part)
mv_check_service_layers()
")
  file(WRITE ${dir}/app/part/svc.h "#pragma once\n#include <QString>\nQString Greeting();\n")
  file(WRITE ${dir}/app/part/svc.cpp "#include \"svc.h\"\nQString Greeting() { return QStringLiteral(\"ok\"); }\n")
  set(CASE_SOURCES "svc.h svc.cpp" PARENT_SCOPE)
endfunction()

function(write_part dir type sources links)
  file(WRITE ${dir}/app/part/CMakeLists.txt "
mv_add_service_library(FenceSvc ${type} ${sources})
target_link_libraries(FenceSvc PUBLIC Qt6::Core Qt6::Sql ${links})
")
endfunction()

set(passed 0)
set(failed 0)
set(report "")

# expect: STOP (the configuration must fail naming FenceSvc or the undeclared library) or OK.
function(run_case name expect)
  set(dir ${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G ${GENERATOR}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  set(ok FALSE)
  if(expect STREQUAL "STOP")
    if(NOT rc EQUAL 0 AND all MATCHES "without windows")
      set(ok TRUE)
    endif()
  elseif(expect STREQUAL "LAYER")
    if(rc EQUAL 0)
      execute_process(COMMAND ${CMAKE_COMMAND} --build ${dir}/build --target help OUTPUT_VARIABLE targets)
      if(targets MATCHES "layer_FenceSvc")
        set(ok TRUE)
      endif()
    endif()
  elseif(rc EQUAL 0)
    set(ok TRUE)
  endif()
  if(ok)
    math(EXPR n "${passed} + 1")
    set(passed ${n} PARENT_SCOPE)
    message(STATUS "[  OK  ] ${name}")
  else()
    math(EXPR n "${failed} + 1")
    set(failed ${n} PARENT_SCOPE)
    message(STATUS "[FAILED] ${name}: expected ${expect}, exit ${rc}\n${all}")
  endif()
endfunction()

# WIDGETS_FILE: the file of Qt's widget library as the system has it, for the links by file.
set(widgets_file "${WIDGETS_FILE}")

set(box "#include <QMessageBox>\nvoid Warn() { QMessageBox::warning(nullptr, QString(), QString()); }\n")

# clean
write_tree(${WORK}/clean)
write_part(${WORK}/clean STATIC "svc.h svc.cpp" "")
run_case(clean OK)

# A widget call in a header the library does not list, included by a listed source.
write_tree(${WORK}/unlisted_header)
file(WRITE ${WORK}/unlisted_header/app/part/extra/hidden.h "#pragma once\n${box}")
file(WRITE ${WORK}/unlisted_header/app/part/svc.cpp "#include \"svc.h\"\n#include \"extra/hidden.h\"\nQString Greeting() { Warn(); return {}; }\n")
write_part(${WORK}/unlisted_header STATIC "svc.h svc.cpp" "")
run_case(unlisted_header STOP)

# A file of the library's folder that no list names.
write_tree(${WORK}/folder_file)
file(WRITE ${WORK}/folder_file/app/part/stray.h "#pragma once\n${box}")
write_part(${WORK}/folder_file STATIC "svc.h svc.cpp" "")
run_case(folder_file STOP)

# Qt's widgets linked by their plain name, as an -l item, by file, and by file inside a
# generator expression.
foreach(c IN ITEMS "plain_name|Qt6Widgets" "dash_l|-lQt6Widgets" "full_path|${widgets_file}"
               "genex_path|$<$<BOOL:1>:${widgets_file}>" "module|Qt6::Widgets")
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 link)
  write_tree(${WORK}/${name})
  write_part(${WORK}/${name} STATIC "svc.h svc.cpp" "PRIVATE ${link}")
  run_case(${name} STOP)
endforeach()

# A widget header by its file name in lower case through a path.
write_tree(${WORK}/lowercase_path)
file(WRITE ${WORK}/lowercase_path/app/part/svc.cpp "#include \"svc.h\"\n#include <qt6/QtWidgets/qmessagebox.h>\nQString Greeting() { return {}; }\n")
write_part(${WORK}/lowercase_path STATIC "svc.h svc.cpp" "")
run_case(lowercase_path STOP)

# A source inside a generator expression, from a folder below the library's.
write_tree(${WORK}/genex_source)
file(WRITE ${WORK}/genex_source/app/part/extra/gx.cpp "${box}")
write_part(${WORK}/genex_source STATIC "svc.h svc.cpp \"$<$<BOOL:1>:\${CMAKE_CURRENT_SOURCE_DIR}/extra/gx.cpp>\"" "")
run_case(genex_source STOP)

# A new library without windows made with add_library, not declared.
write_tree(${WORK}/undeclared)
file(WRITE ${WORK}/undeclared/app/part/CMakeLists.txt "
mv_add_service_library(FenceSvc STATIC svc.h svc.cpp)
target_link_libraries(FenceSvc PUBLIC Qt6::Core)
add_library(NewSvc STATIC svc.cpp)
")
run_case(undeclared STOP)

# A service library turned shared keeps its layer program.
write_tree(${WORK}/shared)
write_part(${WORK}/shared SHARED "svc.h svc.cpp" "")
run_case(shared LAYER)

message(STATUS "${passed} passed, ${failed} failed")
if(failed GREATER 0)
  message(FATAL_ERROR "the fence let a widget through")
endif()
