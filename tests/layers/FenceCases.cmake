# Run by ctest as: cmake -DROOT=<source tree> -DWORK=<scratch folder> -DGENERATOR=<generator>
#                        -DQt6_DIR=<Qt's package folder> -DWIDGETS_FILE=<libQt6Widgets.so…> -P FenceCases.cmake
# Each case is one way of putting a widget into a library without windows, written as a folder
# app/<case> of a small tree that uses the program's layer rules, with its library named
# Svc_<case>. All cases stand in one tree, configured once: the configuration reports every
# library that breaks the layers, so a case it names is stopped there. The cases it lets through
# go to a second tree, which must configure, and each one's layer program is built: a build
# that fails naming the library (or a symbol it leaves undefined) stops it too. A case that
# neither stops is a way through the fence. Two sound libraries (clean, shared) must configure
# and build.
cmake_minimum_required(VERSION 3.25)

set(widgets_file "${WIDGETS_FILE}")
set(cases "")
set(sound "")

# The service library's own source, and a widget call hidden from the header check (a computed
# include): what a build must stop.
set(plain_source "#include <QString>\nQString Greeting() { return QStringLiteral(\"ok\"); }\n")
set(hidden_call "#include <QString>\n#define MV_HIDDEN <QtWidgets/QMessageBox>\n#include MV_HIDDEN\n"
                "QString Greeting() { QMessageBox::warning(nullptr, QString(), QString()); return {}; }\n")
set(box "#include <QMessageBox>\nvoid Warn() { QMessageBox::warning(nullptr, QString(), QString()); }\n")

# fence_case(<name> <what app/<name>/CMakeLists.txt says after the declaration>
#            [TYPE STATIC|SHARED] [SOURCE <variable holding the text of svc.cpp>]
#            [BEFORE <what it says before>]
#            [TOP <what the top folder says>] [SOUND])
# "@" in the texts stands for the case's name.
function(fence_case name body)
  cmake_parse_arguments(arg "SOUND" "TYPE;SOURCE;BEFORE;TOP" "" ${ARGN})
  # A body written as several strings, one after the other.
  list(JOIN arg_UNPARSED_ARGUMENTS "" more)
  string(APPEND body "${more}")
  if(NOT arg_TYPE)
    set(arg_TYPE STATIC)
  endif()
  if(NOT arg_SOURCE)
    set(arg_SOURCE plain_source)
  endif()
  set(dir ${WORK}/all/app/${name})
  file(MAKE_DIRECTORY ${dir}/extra)
  file(WRITE ${dir}/svc.h "#pragma once\n#include <QString>\nQString Greeting();\n")
  file(WRITE ${dir}/svc.cpp "${${arg_SOURCE}}")
  foreach(part BEFORE body TOP)
    if(part STREQUAL "body")
      set(text "${body}")
    else()
      set(text "${arg_${part}}")
    endif()
    string(REPLACE "@" "${name}" text "${text}")
    set(${part}_text "${text}")
  endforeach()
  file(WRITE ${dir}/CMakeLists.txt "${BEFORE_text}
mv_add_service_library(Svc_${name} ${arg_TYPE} svc.h svc.cpp)
target_link_libraries(Svc_${name} PUBLIC Qt6::Core Qt6::Sql)
${body_text}
")
  set_property(GLOBAL APPEND PROPERTY FENCE_TOP_${name} "${TOP_text}")
  if(arg_SOUND)
    set(sound ${sound} ${name} PARENT_SCOPE)
  else()
    set(cases ${cases} ${name} PARENT_SCOPE)
  endif()
endfunction()

function(write_top tree names)
  set(text "
cmake_minimum_required(VERSION 3.25)
project(Fence LANGUAGES CXX)
set(Qt6_DIR \"${Qt6_DIR}\")
find_package(Qt6 REQUIRED COMPONENTS Core Sql Widgets)
include(\"${ROOT}/cmake/MorvaneLayers.cmake\")
")
  foreach(n IN LISTS names)
    get_property(top GLOBAL PROPERTY FENCE_TOP_${n})
    string(APPEND text "add_subdirectory(app/${n})\n${top}\n")
  endforeach()
  string(APPEND text "mv_check_service_layers()\n")
  file(WRITE ${tree}/CMakeLists.txt "${text}")
endfunction()

file(REMOVE_RECURSE ${WORK})

# --- The sound libraries.
fence_case(clean "" SOUND)
fence_case(shared "" TYPE SHARED SOUND)

# --- What the files say.
# A widget call in a header the library does not list, included by a listed source.
set(calls_hidden "#include \"svc.h\"\n#include \"extra/hidden.h\"\nQString Greeting() { Warn(); return {}; }\n")
fence_case(unlisted_header "" SOURCE calls_hidden)
file(WRITE ${WORK}/all/app/unlisted_header/extra/hidden.h "#pragma once\n${box}")
# A file of the library's folder that no list names.
fence_case(folder_file "")
file(WRITE ${WORK}/all/app/folder_file/stray.h "#pragma once\n${box}")
# A widget header by its file name in lower case through a path.
set(lowercase "#include <qt6/QtWidgets/qmessagebox.h>\n${plain_source}")
fence_case(lowercase_path "" SOURCE lowercase)
# A source inside a generator expression, from a folder below the library's.
fence_case(genex_source "target_sources(Svc_@ PRIVATE \"$<$<BOOL:1>:\${CMAKE_CURRENT_SOURCE_DIR}/extra/gx.cpp>\")")
file(WRITE ${WORK}/all/app/genex_source/extra/gx.cpp "${box}")
# A source handed on by an interface library the service library links (the interface library
# made outside the service folders, where one may be).
fence_case(interface_sources "target_link_libraries(Svc_@ PRIVATE Mid_@)"
           TOP "add_library(Mid_@ INTERFACE)\ntarget_sources(Mid_@ INTERFACE \${CMAKE_CURRENT_SOURCE_DIR}/outside/@/box.cpp)")
file(WRITE ${WORK}/all/outside/interface_sources/box.cpp "${box}")

# --- What CMake is told to link.
foreach(c IN ITEMS "plain_name|Qt6Widgets" "dash_l|-lQt6Widgets" "dash_l_colon|-l:libQt6Widgets.so.6" "full_path|${widgets_file}"
               "genex_path|$<$<BOOL:1>:${widgets_file}>" "module|Qt6::Widgets" "module_private|Qt6::WidgetsPrivate"
               "wl_dash_l|-Wl,-lQt6Widgets" "wl_no_as_needed|-Wl,--no-as-needed,-lQt6Widgets,--as-needed")
  string(REPLACE "|" ";" c "${c}")
  list(GET c 0 name)
  list(GET c 1 link)
  fence_case(${name} "target_link_libraries(Svc_@ PRIVATE ${link})")
endforeach()
# Link options rather than links, on the library, through LINKER: and SHELL:, for the folder.
fence_case(link_option "target_link_options(Svc_@ INTERFACE -Wl,-lQt6Widgets)")
fence_case(linker_option "target_link_options(Svc_@ PUBLIC \"LINKER:-lQt6Widgets\")")
fence_case(shell_option "target_link_options(Svc_@ PUBLIC \"SHELL:-Xlinker -lQt6Widgets\")")
fence_case(folder_option "" BEFORE "add_link_options(-lQt6Widgets)")
# Another name for Qt's widgets: an alias, an imported library of the file, one with
# configurations of its own.
fence_case(alias "add_library(W_@ ALIAS Qt6::Widgets)\ntarget_link_libraries(Svc_@ PRIVATE W_@)")
fence_case(imported "add_library(W_@ SHARED IMPORTED)\nset_target_properties(W_@ PROPERTIES IMPORTED_LOCATION ${widgets_file})\n"
                    "target_link_libraries(Svc_@ PRIVATE W_@)")
fence_case(imported_config "add_library(W_@ UNKNOWN IMPORTED)\nset_target_properties(W_@ PROPERTIES IMPORTED_CONFIGURATIONS RELEASE "
                           "IMPORTED_LOCATION_RELEASE ${widgets_file})\ntarget_link_libraries(Svc_@ PRIVATE W_@)")
# An interface library in between (made outside the service folders): linking the widgets,
# passing a linker option, or handing them straight to the program.
fence_case(interface_link "target_link_libraries(Svc_@ PRIVATE Mid_@)"
           TOP "add_library(Mid_@ INTERFACE)\ntarget_link_libraries(Mid_@ INTERFACE Qt6::Widgets)")
fence_case(interface_option "target_link_libraries(Svc_@ PRIVATE Mid_@)"
           TOP "add_library(Mid_@ INTERFACE)\ntarget_link_options(Mid_@ INTERFACE -Wl,-lQt6Widgets)")
fence_case(interface_direct "target_link_libraries(Svc_@ PRIVATE Mid_@)"
           TOP "add_library(Mid_@ INTERFACE)\nset_property(TARGET Mid_@ PROPERTY INTERFACE_LINK_LIBRARIES_DIRECT Qt6::Widgets)")

# --- Libraries made without the declaration.
fence_case(undeclared "add_library(New_@ STATIC svc.cpp)")
fence_case(subfolder_library "add_subdirectory(sub)")
file(MAKE_DIRECTORY ${WORK}/all/app/subfolder_library/sub)
file(WRITE ${WORK}/all/app/subfolder_library/sub/CMakeLists.txt "add_library(Sub_subfolder_library STATIC sub.cpp)\n")
file(WRITE ${WORK}/all/app/subfolder_library/sub/sub.cpp "${box}")
fence_case(subfolder_objects "add_subdirectory(sub)\ntarget_sources(Svc_@ PRIVATE $<TARGET_OBJECTS:Obj_@>)")
file(MAKE_DIRECTORY ${WORK}/all/app/subfolder_objects/sub)
file(WRITE ${WORK}/all/app/subfolder_objects/sub/CMakeLists.txt
     "add_library(Obj_subfolder_objects OBJECT sub.cpp)\ntarget_link_libraries(Obj_subfolder_objects PRIVATE Qt6::Widgets)\n")
file(WRITE ${WORK}/all/app/subfolder_objects/sub/sub.cpp "${box}")
fence_case(top_library "" TOP "add_library(Top_@ STATIC app/@/svc.cpp)\ntarget_link_libraries(Top_@ PRIVATE Qt6::Core)")
# An interface library made in a service folder, which cannot be declared: it hands a window's
# source and the widgets to whatever links it.
fence_case(interface_library "add_library(Box_@ INTERFACE)\ntarget_sources(Box_@ INTERFACE \${CMAKE_CURRENT_SOURCE_DIR}/extra/box.cpp)\n"
                             "target_link_libraries(Box_@ INTERFACE Qt6::Widgets)")
file(WRITE ${WORK}/all/app/interface_library/extra/box.cpp "${box}")

# --- Links told to let a widget call pass: the widget call is hidden from the header check
# and nothing links the widgets.
fence_case(ignore_unresolved "target_link_options(Svc_@ INTERFACE -Wl,--unresolved-symbols=ignore-all)" SOURCE hidden_call)
fence_case(warn_unresolved "target_link_libraries(Svc_@ INTERFACE -Wl,--warn-unresolved-symbols)" SOURCE hidden_call)
fence_case(noinhibit_exec "target_link_options(Svc_@ INTERFACE LINKER:--noinhibit-exec)" SOURCE hidden_call)
fence_case(shared_undefined "target_link_libraries(Svc_@ PRIVATE -Wl,-z,undefs INTERFACE -Wl,--allow-shlib-undefined)" TYPE SHARED
           SOURCE hidden_call)
fence_case(shell_ignore "set_property(TARGET Svc_@ APPEND PROPERTY INTERFACE_LINK_OPTIONS \"SHELL:-Wl,-O1,--unresolved-symbols=ignore-in-object-files\")"
           SOURCE hidden_call)
# A symbol defined by hand: the widget call bound to an address of the linker's choosing.
fence_case(defsym "target_link_options(Svc_@ PRIVATE \"LINKER:--defsym=_ZN11QMessageBox7warningEP7QWidgetRK7QStringS4_6QFlagsINS_14StandardButtonEES6_=0\")"
           TYPE SHARED SOURCE hidden_call)

# --- Code loaded by name at run time, which no link shows: a library with a window opened
# through a symbol looked up by name, or a window's slot called by its name.
set(by_qlibrary "#include <QLibrary>\n#include <QString>\nQString Greeting() {\n  QLibrary lib(QStringLiteral(\"Parvel\"));\n"
                "  if (auto show = reinterpret_cast<void (*)()>(lib.resolve(\"ShowForm\")))\n    show();\n  return {};\n}\n")
fence_case(qlibrary_resolve "" SOURCE by_qlibrary)
set(by_dlopen "#include <QString>\n#include <dlfcn.h>\nQString Greeting() {\n  void *m = dlopen(\"libParvel.so\", RTLD_NOW);\n"
              "  if (auto show = m ? reinterpret_cast<void (*)()>(dlsym(m, \"ShowForm\")) : nullptr)\n    show();\n  return {};\n}\n")
fence_case(dlopen "" SOURCE by_dlopen)
set(by_plugin "#include <QPluginLoader>\n#include <QString>\nQString Greeting() {\n  QPluginLoader loader(QStringLiteral(\"Parvel\"));\n"
              "  return loader.instance() ? QStringLiteral(\"ok\") : QString();\n}\n")
fence_case(plugin_loader "" SOURCE by_plugin)
set(by_invoke "#include <QCoreApplication>\n#include <QString>\nQString Greeting() {\n"
              "  QMetaObject::invokeMethod(QCoreApplication::instance(),\n                            \"closeAllWindows\");\n  return {};\n}\n")
fence_case(invoke_by_name "" SOURCE by_invoke)
# The same written so that no reading of the text finds it: only what was built shows the call.
set(by_pasted "#include <QString>\n#include <dlfcn.h>\n#define MV_LOADER(how) dl##how\nQString Greeting() {\n"
              "  if (auto show = reinterpret_cast<void (*)()>(MV_LOADER(sym)(RTLD_DEFAULT, \"ShowForm\")))\n    show();\n"
              "  return {};\n}\n")
fence_case(pasted_loader "" SOURCE by_pasted)
set(by_held_name "#include <QCoreApplication>\n#include <QString>\nQString Greeting() {\n  const char *slot = \"closeAllWindows\";\n"
                 "  QMetaObject::invokeMethod(QCoreApplication::instance(), slot);\n  return {};\n}\n")
fence_case(invoke_held_name "" SOURCE by_held_name)
# A file allowed to load a library by name: sound while that library is declared without
# windows; stopped when it is not, and another file of the same library is not allowed, whether
# its text shows the loader or hides it (a name pasted together, which only the object built
# shows).
foreach(c IN ITEMS loaded_sound loaded_undeclared loaded_beside loaded_beside_hidden)
  set(loads_${c} "#include <QString>\n#include <dlfcn.h>\nQString Greeting() {\n  void *m = dlopen(\"libLoaded_${c}.so\", RTLD_NOW);\n"
                 "  return m ? QStringLiteral(\"ok\") : QString();\n}\n")
endforeach()
set(allow_by_name "list(APPEND MORVANE_LOADED_BY_NAME \"app/@/svc.cpp|Loaded_@\")")
set(loaded_declared "mv_add_service_library(Loaded_@ SHARED extra/loaded.cpp)\ntarget_link_libraries(Loaded_@ PRIVATE Qt6::Core)")
set(loaded_source "extern \"C\" __attribute__((visibility(\"default\"))) int Loaded() { return 1; }\n")
fence_case(loaded_sound "${loaded_declared}" SOURCE loads_loaded_sound TOP "${allow_by_name}" SOUND)
file(WRITE ${WORK}/all/app/loaded_sound/extra/loaded.cpp "${loaded_source}")
fence_case(loaded_undeclared "" SOURCE loads_loaded_undeclared
           TOP "${allow_by_name}\nadd_library(Loaded_@ SHARED outside/@/loaded.cpp)\ntarget_link_libraries(Loaded_@ PRIVATE Qt6::Widgets)")
file(WRITE ${WORK}/all/outside/loaded_undeclared/loaded.cpp "${loaded_source}")
set(other_loaded_beside "#include <QLibrary>\n#include <QString>\nbool Other() { return QLibrary(QStringLiteral(\"Parvel\")).load(); }\n")
set(other_loaded_beside_hidden
    "#include <dlfcn.h>\n#define MV_LOADER(how) dl##how\nbool Other() { return MV_LOADER(sym)(RTLD_DEFAULT, \"ShowForm\"); }\n")
foreach(c IN ITEMS loaded_beside loaded_beside_hidden)
  fence_case(${c} "${loaded_declared}\ntarget_sources(Svc_@ PRIVATE extra/other.cpp)" SOURCE loads_${c} TOP "${allow_by_name}")
  file(WRITE ${WORK}/all/app/${c}/extra/loaded.cpp "${loaded_source}")
  file(WRITE ${WORK}/all/app/${c}/extra/other.cpp "${other_${c}}")
endforeach()

# --- A library of the program that the service library links, made without the declaration
# outside the service folders (a platform library): loading the widgets by name there is stopped
# as it would be in the service library itself; declared, such a library is sound.
set(plat_loads "#include <dlfcn.h>\n__attribute__((visibility(\"default\"))) bool Show() {\n"
               "  void *w = dlopen(\"libQt6Widgets.so.6\", RTLD_NOW);\n  return w && dlsym(w, \"_ZN12QApplication4execEv\");\n}\n")
fence_case(platform_loader "target_link_libraries(Svc_@ PRIVATE Plat_@)"
           TOP "add_library(Plat_@ SHARED outside/@/plat.cpp)\ntarget_link_libraries(Plat_@ PRIVATE Qt6::Core)")
file(WRITE ${WORK}/all/outside/platform_loader/plat.cpp "${plat_loads}")
fence_case(platform_declared "target_link_libraries(Svc_@ PRIVATE Plat_@)"
           TOP "mv_add_service_library(Plat_@ SHARED outside/@/plat.cpp)\ntarget_link_libraries(Plat_@ PRIVATE Qt6::Core)" SOUND)
file(WRITE ${WORK}/all/outside/platform_declared/plat.cpp "__attribute__((visibility(\"default\"))) int Plat() { return 1; }\n")

# --- Only what was built shows it: the configuration sees nothing of a widget.
# A widget call whose library is linked by no one (the layer program's link).
fence_case(hidden_call "" SOURCE hidden_call)
# Qt's widgets under another file name: a linker script, a link to the file.
fence_case(linker_script "target_link_libraries(Svc_@ PRIVATE \${CMAKE_CURRENT_SOURCE_DIR}/extra/libmvwrap.so)" SOURCE hidden_call)
file(WRITE ${WORK}/all/app/linker_script/extra/libmvwrap.so "INPUT(${widgets_file})\n")
fence_case(renamed_file "target_link_libraries(Svc_@ PRIVATE \${CMAKE_CURRENT_SOURCE_DIR}/extra/libmvcopy.so)" SOURCE hidden_call)
file(CREATE_LINK ${widgets_file} ${WORK}/all/app/renamed_file/extra/libmvcopy.so SYMBOLIC)
# A shared library's own link flags, which name a library CMake never sees, no call needed.
fence_case(link_flags "set_target_properties(Svc_@ PROPERTIES LINK_FLAGS \"-Wl,--no-as-needed -lQt6Widgets\")" TYPE SHARED)

# --- The tree of every case, configured once.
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

# The errors of a configuration or build, one a list item, with CMake's line wrapping undone.
function(error_chunks text out)
  string(REGEX REPLACE "\n[ \t]+" " " text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REGEX REPLACE "(CMake Error|FAILED:)" ";\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Whether one of the errors names the case (a library or file of it) and the fence.
function(names_case chunks name out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(c IN LISTS chunks)
    if(c MATCHES "_${name}[^A-Za-z0-9_]|app/${name}/" AND c MATCHES "without windows|undefined reference")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

write_top(${WORK}/all "${sound};${cases}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/all -B ${WORK}/all/build -G ${GENERATOR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
error_chunks("${out}${err}" chunks)
set(through "")
foreach(name IN LISTS sound cases)
  names_case("${chunks}" ${name} named)
  if(name IN_LIST sound)
    if(named)
      verdict("${name} (configure)" FALSE "a sound library was stopped")
    else()
      verdict("${name} (configure)" TRUE "")
    endif()
  elseif(named)
    verdict(${name} TRUE "")
  else()
    list(APPEND through ${name})
  endif()
endforeach()
if(rc EQUAL 0)
  verdict("every case configured" FALSE "the configuration stopped nothing")
endif()

# --- The cases the configuration let through, and the sound ones, built.
file(MAKE_DIRECTORY ${WORK}/built/app)
foreach(name IN LISTS sound through)
  file(COPY ${WORK}/all/app/${name} DESTINATION ${WORK}/built/app)
  if(EXISTS ${WORK}/all/outside/${name})
    file(COPY ${WORK}/all/outside/${name} DESTINATION ${WORK}/built/outside)
  endif()
endforeach()
write_top(${WORK}/built "${sound};${through}")
execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/built -B ${WORK}/built/build -G ${GENERATOR}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  verdict("the cases let through configure alone" FALSE "exit ${rc}\n${out}${err}")
else()
  foreach(name IN LISTS sound through)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK}/built/build --target layer_Svc_${name}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    error_chunks("${out}${err}" chunks)
    names_case("${chunks}" ${name} named)
    if(name IN_LIST sound AND rc EQUAL 0)
      verdict("${name} (build)" TRUE "")
    elseif(name IN_LIST sound)
      verdict("${name} (build)" FALSE "a sound library's layer program failed:\n${out}${err}")
    elseif(NOT rc EQUAL 0 AND named)
      verdict("${name} (build)" TRUE "")
    else()
      verdict(${name} FALSE "neither the configuration nor the build stopped it (build exit ${rc})\n${out}${err}")
    endif()
  endforeach()
endif()

message(STATUS "${passed} passed, ${failed} failed")
if(failed GREATER 0)
  message(FATAL_ERROR "the fence let a widget through")
endif()
