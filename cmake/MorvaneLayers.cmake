# The layers of the program as facts of the build. Each app/<part> folder builds a library
# of records and services without windows, and its windows apart. A library without windows
# is declared once, with mv_add_service_library(), and every library made in a service folder
# (or below it, or from its sources) must be; the declaration is what fences it: at the end of
# the configuration every declared library is checked, and a library that reaches a widget, a
# message box or a window library in what it links (by any spelling CMake is told: a target,
# an alias, an imported file, a name, an -l item, a linker option), is linked with options that
# let symbols stay undefined or defines them by hand, holds a file that includes such a header,
# loads code by name at run time (but the few files allowed to, whose libraries are fenced
# too), or links a library of the program that is not declared so itself (a platform library
# made with plain add_library), stops the configuration, naming the library and the chain of
# links or the file. An interface library, which cannot be declared, is not made in a service
# folder. Each declared library also gets a layer program that links it without widgets, and
# what the linker made is then read (MorvaneLayerCheck.sh): the libraries it loads are on an
# allowed list, every symbol binds, no symbol the library leaves undefined is a widget
# library's, and no object of it calls a loader but the object of a file allowed to. So a
# widget call that slipped past every check written stops the build.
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
  # The checks run at the end, in the top folder, where an alias or imported library made in
  # this folder is not seen; what such a one stands for is noted once this folder is read.
  cmake_language(EVAL CODE "cmake_language(DEFER CALL mv_note_local_links [[${name}]])")
  if(arg_SHARED_FOLDER)
    set_property(TARGET ${name} PROPERTY MV_SHARED_FOLDER TRUE)
  endif()
endfunction()

# The values an imported library <target> gives the properties named in <props> (such as
# IMPORTED_LOCATION) and their forms for each of its configurations (IMPORTED_LOCATION_RELEASE),
# the unset ones left out: the files the library stands for.
function(mv_imported_values target props out)
  get_target_property(configs ${target} IMPORTED_CONFIGURATIONS)
  set(names ${props})
  foreach(c IN LISTS configs)
    string(TOUPPER "${c}" c)
    foreach(p IN LISTS props)
      list(APPEND names ${p}_${c})
    endforeach()
  endforeach()
  set(values "")
  foreach(p IN LISTS names)
    get_target_property(v ${target} ${p})
    if(v)
      list(APPEND values ${v})
    endif()
  endforeach()
  set(${out} "${values}" PARENT_SCOPE)
endfunction()

# Notes, for the top folder's walk, what each alias and each imported library seen only in this
# folder that <name> reaches stands for: the target an alias names; an imported library's files,
# links and link options (see mv_walk_links).
function(mv_note_local_links name)
  mv_link_closure(${name} closure)
  foreach(x IN LISTS closure)
    if(NOT TARGET ${x})
      continue()
    endif()
    set(stands "")
    get_target_property(aliased ${x} ALIASED_TARGET)
    get_target_property(imported ${x} IMPORTED)
    if(aliased)
      get_target_property(global ${x} ALIAS_GLOBAL)
      set(stands ${aliased})
    elseif(imported)
      get_target_property(global ${x} IMPORTED_GLOBAL)
      mv_imported_values(${x} "IMPORTED_LOCATION;IMPORTED_IMPLIB" stands)
      foreach(p IN ITEMS INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT INTERFACE_LINK_OPTIONS)
        get_target_property(v ${x} ${p})
        if(v)
          list(APPEND stands ${v})
        endif()
      endforeach()
    else()
      continue()
    endif()
    if(NOT global)
      string(MAKE_C_IDENTIFIER "${x}" id)
      set_property(GLOBAL PROPERTY MV_LOCAL_LINKS_${id} "${stands}")
    endif()
  endforeach()
endfunction()

# The name a link item stands for when it is no target: "Qt6Widgets" of "-lQt6Widgets",
# "-l:libQt6Widgets.so.6", "/usr/lib/…/libQt6Widgets.so.6" or "libQt6Widgets.a", in lower case.
function(mv_link_item_base item out)
  set(base "${item}")
  string(REGEX REPLACE "^-l:?" "" base "${base}")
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

# The name of the file a library target makes, without "lib" and the suffix.
function(mv_output_name target out)
  get_target_property(output ${target} OUTPUT_NAME)
  if(NOT output)
    set(output ${target})
  endif()
  set(${out} ${output} PARENT_SCOPE)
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
        mv_output_name(${t} output)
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

# The words a link item or a link option hands the linker: "-Wl,a,b", "LINKER:a,b" and
# "-Xlinker a" give a and b, "SHELL:x y" gives the words of x and of y; anything else is one word.
function(mv_linker_words item out)
  set(parts "${item}")
  if(item MATCHES "^SHELL:(.*)$")
    separate_arguments(parts UNIX_COMMAND "${CMAKE_MATCH_1}")
  endif()
  set(words "")
  foreach(p IN LISTS parts)
    # (One test a branch: a failed MATCHES empties CMAKE_MATCH_1.)
    if(p MATCHES "^-Wl,(.*)$")
      string(REPLACE "," ";" p "${CMAKE_MATCH_1}")
    elseif(p MATCHES "^LINKER:(.*)$")
      string(REPLACE "," ";" p "${CMAKE_MATCH_1}")
    elseif(p STREQUAL "-Xlinker")
      continue()
    endif()
    list(APPEND words ${p})
  endforeach()
  list(FILTER words EXCLUDE REGEX "^$")
  set(${out} "${words}" PARENT_SCOPE)
endfunction()

# Whether a link item, or a target reached, stands for something a library without windows may
# not link: a forbidden target (through an alias too), an imported library whose file is a
# forbidden one, or a name, -l item, file or linker word of one.
function(mv_layer_forbidden item out)
  mv_forbidden_targets(targets)
  mv_forbidden_bases(bases)
  set(bad FALSE)
  if(TARGET ${item})
    get_target_property(aliased ${item} ALIASED_TARGET)
    if(aliased)
      set(item ${aliased})
    endif()
    if(item IN_LIST targets OR item MATCHES "^Qt[0-9]*::(Widgets|PrintSupport|Charts|OpenGLWidgets)$")
      set(bad TRUE)
    else()
      get_target_property(imported ${item} IMPORTED)
      get_target_property(type ${item} TYPE)
      if(imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        mv_imported_values(${item} "IMPORTED_LOCATION;IMPORTED_IMPLIB;IMPORTED_SONAME" own_files)
        foreach(loc IN LISTS own_files)
          mv_link_item_base("${loc}" base)
          if(base IN_LIST bases)
            set(bad TRUE)
          endif()
        endforeach()
      endif()
    endif()
  else()
    mv_linker_words("${item}" words)
    foreach(w IN LISTS words)
      mv_link_item_base("${w}" base)
      if(base IN_LIST bases OR w MATCHES "^Qt[0-9]*::(Widgets|PrintSupport|Charts|OpenGLWidgets)$")
        set(bad TRUE)
      endif()
    endforeach()
  endif()
  set(${out} ${bad} PARENT_SCOPE)
endfunction()

# The first link item or option of <target> or of the targets it reaches with a linker word
# matching <regex>, with where it stands ("item (of target)"); empty when none has one.
function(mv_first_linker_word target closure regex out)
  set(${out} "" PARENT_SCOPE)
  foreach(t IN ITEMS ${target} ${closure})
    if(NOT TARGET ${t})
      set(items "${t}")
    else()
      set(items "")
      foreach(p LINK_OPTIONS INTERFACE_LINK_OPTIONS STATIC_LIBRARY_OPTIONS)
        get_target_property(v ${t} ${p})
        if(v)
          list(APPEND items ${v})
        endif()
      endforeach()
      get_target_property(flags ${t} LINK_FLAGS)
      if(flags)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(APPEND items ${flags})
      endif()
    endif()
    foreach(i IN LISTS items)
      mv_linker_words("${i}" words)
      foreach(w IN LISTS words)
        if(w MATCHES "${regex}")
          set(${out} "${i} (of ${t})" PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# The first link item or option of <target> or of the targets it reaches that lets a link pass
# with symbols nobody defines, with where it stands; empty when none does.
function(mv_unresolved_allowed target closure out)
  # The linker's words for it: ignoring unresolved symbols, only warning of them, keeping the
  # output whatever failed, letting shared libraries leave symbols undefined.
  set(loose "^--?unresolved-symbols=ignore|^--?warn-unresolved-symbols$|^--?noinhibit-exec$|^--?allow-shlib-undefined$|^(-z)?undefs$|^dynamic_lookup$")
  mv_first_linker_word(${target} "${closure}" "${loose}" found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The libraries a link option of <target> or of the targets it reaches names (-l items, files
# and the words of -Wl, LINKER: and SHELL: options), as "option (of target)".
function(mv_option_links target closure out)
  set(found "")
  foreach(t IN ITEMS ${target} ${closure})
    if(NOT TARGET ${t})
      continue()
    endif()
    foreach(p LINK_OPTIONS INTERFACE_LINK_OPTIONS)
      get_target_property(v ${t} ${p})
      foreach(o IN LISTS v)
        if(o)
          mv_layer_forbidden("${o}" bad)
          if(bad)
            list(APPEND found "${o} (a link option of ${t})")
          endif()
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Reports the first forbidden item that a program linking <target> would load, naming the
# chain of links to it, then any link option that names one or lets symbols stay undefined.
# Each check reports with SEND_ERROR: the configuration goes on and names every library that
# breaks the layers, then stops before it writes the build. Every link counts: private ones, link-only ones,
# plain names, -l items and full paths, and every target or library a generator expression
# names, whatever its condition.
function(mv_check_link_closure target)
  mv_link_closure(${target} closure)
  foreach(x p IN ZIP_LISTS closure closure_PATHS)
    mv_layer_forbidden("${x}" bad)
    if(bad)
      message(SEND_ERROR
        "${target} is a library without windows, but its link closure reaches ${x}:\n"
        "  ${p}\n"
        "Move what needs ${x} to the windows library, or hand the message back as a result.")
      return()
    endif()
  endforeach()
  # Every library of the program it reaches is declared without windows as well, and so fenced
  # itself: one made with plain add_library (a platform library, say) could include a widget
  # header or load the widgets by name, which no check of the library linking it reads.
  get_property(declared GLOBAL PROPERTY MV_SERVICE_LIBRARIES)
  foreach(x p IN ZIP_LISTS closure closure_PATHS)
    if(NOT TARGET ${x})
      continue()
    endif()
    get_target_property(aliased ${x} ALIASED_TARGET)
    if(aliased)
      set(x ${aliased})
    endif()
    get_target_property(imported ${x} IMPORTED)
    get_target_property(type ${x} TYPE)
    if(NOT imported AND type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" AND NOT x IN_LIST declared)
      message(SEND_ERROR
        "${target} is a library without windows, but its link closure reaches ${x}, a library of the program "
        "not declared without windows:\n"
        "  ${p}\n"
        "Declare ${x} with mv_add_service_library() (cmake/MorvaneLayers.cmake), which fences it too.")
      return()
    endif()
  endforeach()
  mv_option_links(${target} "${closure}" options)
  if(options)
    list(GET options 0 first)
    message(SEND_ERROR "${target} is a library without windows, but it is linked with ${first}.")
    return()
  endif()
  mv_unresolved_allowed(${target} "${closure}" loose)
  if(loose)
    message(SEND_ERROR
      "${target} is a library without windows, but it is linked with ${loose}, which lets a link pass "
      "with symbols nobody defines, so a widget call would go unseen.")
    return()
  endif()
  # A symbol defined by hand on the linker's command line binds a call to whatever it names,
  # past every check of what the library calls.
  mv_first_linker_word(${target} "${closure}" "^--?defsym(=|$)" defsym)
  if(defsym)
    message(SEND_ERROR
      "${target} is a library without windows, but it is linked with ${defsym}, which defines a symbol "
      "by hand, so a call could be bound to a widget unseen.")
  endif()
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
# The files a target's sources name, as absolute paths: plain entries, and the file names
# inside generator expressions, which configure never evaluates. A third argument names
# another property to read (INTERFACE_SOURCES: what it hands to whatever links it).
function(mv_named_sources target out)
  set(property SOURCES)
  if(ARGC GREATER 2)
    set(property ${ARGV2})
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(srcs ${target} ${property})
  if(NOT srcs)
    set(srcs "")
  endif()
  set(files "")
  foreach(src IN LISTS srcs)
    if(src MATCHES "\\$<")
      string(REGEX MATCHALL "[^<>:;,$]+\\.(h|hpp|cpp|cc|cxx|c)" named "${src}")
    else()
      set(named "${src}")
    endif()
    foreach(f IN LISTS named)
      if(NOT IS_ABSOLUTE "${f}")
        set(f ${dir}/${f})
      endif()
      get_filename_component(f "${f}" ABSOLUTE)
      list(APPEND files ${f})
    endforeach()
  endforeach()
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

function(mv_service_files target out)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(shared_folder ${target} MV_SHARED_FOLDER)
  set(files "")
  if(NOT shared_folder)
    file(GLOB own LIST_DIRECTORIES false ${dir}/*.h ${dir}/*.hpp ${dir}/*.cpp ${dir}/*.cc ${dir}/*.cxx)
    list(APPEND files ${own})
  endif()
  mv_named_sources(${target} named)
  foreach(f IN LISTS named)
    if(EXISTS ${f} AND f MATCHES "\\.(h|hpp|cpp|cc|cxx)$")
      list(APPEND files ${f})
    endif()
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
      # Sources a library hands to whatever links it are compiled into the library too.
      get_target_property(handed ${l} INTERFACE_SOURCES)
      foreach(f IN LISTS handed)
        if(NOT f MATCHES "\\$<" AND EXISTS "${f}" AND f MATCHES "\\.(h|hpp|cpp|cc|cxx)$")
          list(APPEND files ${f})
        endif()
      endforeach()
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
# (The files read may be given, when they are known already.)
function(mv_check_service_includes target)
  mv_widget_header_names(widget_headers)
  if(ARGC GREATER 1)
    set(files "${ARGV1}")
  else()
    mv_service_files(${target} files)
  endif()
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
        message(SEND_ERROR "${rel} belongs to ${target}, a library without windows, but includes a window header: ${line}")
        return()
      endif()
    endforeach()
  endforeach()
endfunction()

# The files of libraries without windows that load a library by name at run time, each with
# the library it loads (as "file|library", the file relative to the source tree): the exchange's
# TCP library and the print engine's report-format generator. No other file of such a library
# loads code by name (dlopen, dlsym, QLibrary, QPluginLoader, QMetaObject::invokeMethod with a
# method's name): what is found that way no link shows, so a window could be opened past every
# check here. A library loaded so is itself declared with mv_add_service_library(), which
# fences it as every library without windows, and the file that loads it names it.
set(MORVANE_LOADED_BY_NAME
  "app/exchange/fun_TellanBinding.cpp|Tellan"
  "printengine/mdlRask.cpp|RaskFormGen")

# The text of a C++ file without its comments (a "//" or "/*" inside a string literal cuts
# a little more: this reads for names, and the build's check reads what was made).
function(mv_code_without_comments text out)
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  while(TRUE)
    string(FIND "${text}" "/*" open)
    if(open EQUAL -1)
      break()
    endif()
    string(SUBSTRING "${text}" 0 ${open} before)
    string(SUBSTRING "${text}" ${open} -1 rest)
    string(FIND "${rest}" "*/" close)
    if(close EQUAL -1)
      set(text "${before}")
      break()
    endif()
    math(EXPR close "${close} + 2")
    string(SUBSTRING "${rest}" ${close} -1 rest)
    set(text "${before} ${rest}")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# No file of the library loads code by name at run time, but the files allowed by name above.
# A file allowed is compiled on its own, never in a batch with others (MorvaneUnity.cmake), and
# the library notes its object (MV_LOADS_BY_NAME_OBJECTS: the object's path below the
# target's object folder), so that the check of what was built lets that object alone call a
# loader: a second file of the same library may not, however its text hides the call.
function(mv_check_service_loading target files)
  set(allowed "")
  foreach(entry IN LISTS MORVANE_LOADED_BY_NAME)
    string(REGEX REPLACE "[|].*$" "" f "${entry}")
    list(APPEND allowed ${PROJECT_SOURCE_DIR}/${f})
  endforeach()
  get_target_property(dir ${target} SOURCE_DIR)
  foreach(src IN LISTS files)
    if(src IN_LIST allowed)
      if(src MATCHES "\\.(cpp|cc|cxx)$")
        set_source_files_properties(${src} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        file(RELATIVE_PATH rel ${dir} ${src})
        # CMake names the object of a source beside or below the target's folder by its path
        # from there, "../" written "__/".
        string(REPLACE "../" "__/" rel "${rel}")
        set_property(TARGET ${target} APPEND PROPERTY MV_LOADS_BY_NAME_OBJECTS "${target}.dir/${rel}.o")
      endif()
      continue()
    endif()
    file(STRINGS ${src} hits REGEX "dl[mv]?(open|sym)|[Qq][Ll][Ii][Bb][Rr][Aa][Rr][Yy]|[Qq][Pp][Ll][Uu][Gg][Ii][Nn][Ll][Oo][Aa][Dd][Ee][Rr]|invokeMethod")
    if(NOT hits)
      continue()
    endif()
    file(READ ${src} text)
    mv_code_without_comments("${text}" text)
    string(TOLOWER "${text}" lower)
    set(what "")
    if(text MATCHES "(^|[^A-Za-z0-9_])(dlm?open|dlv?sym)[ \t\r\n]*[(]")
      set(what "${CMAKE_MATCH_2}")
    elseif(lower MATCHES "(^|[^a-z0-9_])qlibrary([^a-z0-9_]|$)")
      set(what "QLibrary")
    elseif(lower MATCHES "(^|[^a-z0-9_])qpluginloader([^a-z0-9_]|$)")
      set(what "QPluginLoader")
    elseif(text MATCHES "invokeMethod[ \t\r\n]*[(][^,;]*,[ \t\r\n]*(u8|u|U|L)?\"")
      set(what "QMetaObject::invokeMethod with a method's name")
    endif()
    if(what)
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      message(SEND_ERROR
        "${rel} belongs to ${target}, a library without windows, but loads code by name at run time (${what}), "
        "which no link shows: only the files of MORVANE_LOADED_BY_NAME (cmake/MorvaneLayers.cmake) may, and what "
        "they load is fenced too.")
      return()
    endif()
  endforeach()
endfunction()

# Each library loaded by name is a declared library without windows, named by the file that
# loads it. (An entry whose file is not in the tree has nothing to check.)
function(mv_check_loaded_by_name declared)
  foreach(entry IN LISTS MORVANE_LOADED_BY_NAME)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 lib)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${file})
      continue()
    endif()
    if(NOT lib IN_LIST declared)
      message(SEND_ERROR
        "${file} loads ${lib} by name at run time, but ${lib} is not a library without windows: declare it with "
        "mv_add_service_library() (cmake/MorvaneLayers.cmake), which fences what it links, includes and calls.")
      continue()
    endif()
    mv_output_name(${lib} output)
    file(STRINGS ${PROJECT_SOURCE_DIR}/${file} named REGEX "${output}")
    if(NOT named)
      message(SEND_ERROR "${file} may load ${lib} by name at run time, but names no ${output}: what does it load?")
    endif()
  endforeach()
endfunction()

# One small program per library without windows: the whole library (every object of a static
# one, not only what a program happens to call; a shared one, whose every symbol the linker
# must then find) linked into an empty main with Qt Core and Sql and the library's own links,
# and nothing else. A widget or a message box called anywhere in the library has no
# definition there, so the build stops at that program, named layer_<library>, with the
# symbol; and where the link was told to let that pass, the check of what it made stops it.
# The programs are made and read, never run.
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
  # Then what was built is read (MorvaneLayerCheck.sh): a failed check fails the program's
  # build step, which runs again on the next build.
  set(widgets "")
  set(qt "")
  foreach(m Widgets PrintSupport Charts OpenGLWidgets)
    if(TARGET Qt6::${m})
      list(APPEND widgets $<TARGET_FILE:Qt6::${m}>)
    endif()
  endforeach()
  foreach(m Core Gui Sql)
    if(TARGET Qt6::${m})
      list(APPEND qt $<TARGET_FILE:Qt6::${m}>)
    endif()
  endforeach()
  # Only the object of a file allowed to load by name (mv_check_service_loading) may call the
  # loader: the library's objects are read one by one.
  get_target_property(by_name ${t} MV_LOADS_BY_NAME_OBJECTS)
  if(NOT by_name)
    set(by_name "")
  endif()
  list(JOIN by_name "|" by_name)
  add_custom_command(TARGET layer_${t} POST_BUILD
    COMMAND sh ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/MorvaneLayerCheck.sh ${t} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/layers/allowed-links.txt ${CMAKE_BINARY_DIR}/layers/widget-symbols.txt
            $<TARGET_FILE:layer_${t}> $<TARGET_FILE:${t}> "objects=$<JOIN:$<TARGET_OBJECTS:${t}>,|>" "loaders=${by_name}"
            ${widgets} -- ${qt}
    VERBATIM)
endfunction()

# Whether <path> lies in a service folder: an app/<part> folder whose own libraries have no
# windows, or a folder below it other than its windows folder.
function(mv_in_service_folder path out)
  set(${out} FALSE PARENT_SCOPE)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/app ${path})
  if(rel MATCHES "^\\.\\." OR IS_ABSOLUTE "${rel}" OR NOT rel MATCHES "^([^/]+)(/(.*))?$")
    return()
  endif()
  set(part ${CMAKE_MATCH_1})
  if(part IN_LIST MORVANE_WINDOW_PARTS OR NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/app/${part} OR rel MATCHES "^[^/]+/windows(/|$)")
    return()
  endif()
  set(${out} TRUE PARENT_SCOPE)
endfunction()

# Every library made in a service folder, or below it, or from a source that lies there, is
# declared: wherever its add_library stands, it is made by mv_add_service_library. An interface
# library cannot be declared (it is fenced only where a declared library links it), so none is
# made there, nor hands on a source from there.
function(mv_check_undeclared_services declared)
  mv_collect_targets(${PROJECT_SOURCE_DIR} all)
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$" OR t IN_LIST declared)
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    mv_named_sources(${t} named)
    set(places ${dir} ${named})
    if(type STREQUAL "INTERFACE_LIBRARY")
      mv_named_sources(${t} handed INTERFACE_SOURCES)
      list(APPEND places ${handed})
    endif()
    foreach(place IN LISTS places)
      mv_in_service_folder(${place} inside)
      if(inside)
        file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${place})
        if(type STREQUAL "INTERFACE_LIBRARY")
          message(SEND_ERROR
            "${t} is an interface library made from ${rel}, a folder of libraries without windows, which nothing "
            "fences: make it with mv_add_service_library() (cmake/MorvaneLayers.cmake) as a static or shared "
            "library, or beside the windows.")
        else()
          message(SEND_ERROR
            "${t} is a library without windows (it is made from ${rel}), but it was made with add_library: "
            "declare it with mv_add_service_library() (cmake/MorvaneLayers.cmake), which fences it.")
        endif()
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# What a library without windows may load, by file name without "lib…"'s version (shell
# patterns): the C and C++ runtimes, Qt Core, Sql and Gui (images, no windows), the database
# clients, compression, spreadsheets, JPEG and the sanitizers' runtimes. The program's own
# shared libraries that the declared libraries link are added at configure time.
set(MORVANE_SERVICE_SYSTEM_LINKS libc libm libstdc++ libgcc_s libpthread libdl librt "ld-linux*" libQt6Core libQt6Sql libQt6Gui
    libsqlite3 libpq libz libzip libxlsxwriter libjpeg libasan libubsan liblsan libtsan)

# The allowed list the built check reads (see MorvaneLayerCheck.sh), written once a
# configuration: the system's libraries above and the program's own shared libraries that the
# declared libraries are, or link (their closures were found clean).
function(mv_write_allowed_links declared file)
  set(allowed ${MORVANE_SERVICE_SYSTEM_LINKS})
  foreach(t IN LISTS declared)
    mv_link_closure(${t} closure)
    foreach(x IN ITEMS ${t} ${closure})
      if(NOT TARGET ${x})
        continue()
      endif()
      get_target_property(imported ${x} IMPORTED)
      get_target_property(type ${x} TYPE)
      if(NOT imported AND type MATCHES "^(SHARED|MODULE)_LIBRARY$")
        mv_output_name(${x} output)
        list(APPEND allowed lib${output})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  list(JOIN allowed "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()

function(mv_check_service_layers)
  get_property(declared GLOBAL PROPERTY MV_SERVICE_LIBRARIES)
  mv_check_undeclared_services("${declared}")
  foreach(t IN LISTS declared)
    mv_check_link_closure(${t})
    mv_service_files(${t} files)
    mv_check_service_includes(${t} "${files}")
    mv_check_service_loading(${t} "${files}")
  endforeach()
  mv_check_loaded_by_name("${declared}")
  mv_write_allowed_links("${declared}" ${CMAKE_BINARY_DIR}/layers/allowed-links.txt)
  # The widget symbols are read again after each configuration (Qt may have changed).
  file(REMOVE ${CMAKE_BINARY_DIR}/layers/widget-symbols.txt)
  foreach(t IN LISTS declared)
    mv_add_layer_program(${t})
  endforeach()
endfunction()

# --- Which library of the program may link which.
#
# A library of the program is a library made in a folder under app/ (with windows or without).
# Which of the others each one may link is written once, in one table: the file
# cmake/MorvaneProgramLinks.cmake of the source tree, one line a library,
#   mv_program_links(<library> [MAY_LINK <library>...])
# At the end of the configuration (mv_check_program_links) every library of the program has its
# line, names on it only libraries of the program, and links no other library of the program
# than its line allows, by any link CMake is told: its own links, interface, private and
# link-only ones, through an alias or inside a generator expression; a library's file by its
# path, a plain name, an -l item, a linker's word among the links or the link options; through
# an interface or imported library that hands the link on. Anything else stops the
# configuration, naming the library, the chain of links and the table. The platform's
# libraries, Qt and the shared libraries beside app/ are no part of the table; the window fence
# above keeps them.
set(MORVANE_PROGRAM_LINKS_TABLE cmake/MorvaneProgramLinks.cmake)

# One line of the table.
function(mv_program_links name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MAY_LINK")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "mv_program_links(${name}): ${arg_UNPARSED_ARGUMENTS} is no part of a line; write "
                        "mv_program_links(${name} MAY_LINK <library>...)")
  endif()
  get_property(table GLOBAL PROPERTY MV_PROGRAM_LINK_LIBRARIES)
  if(name IN_LIST table)
    message(FATAL_ERROR "${MORVANE_PROGRAM_LINKS_TABLE} gives ${name} two lines: one a library")
  endif()
  set_property(GLOBAL APPEND PROPERTY MV_PROGRAM_LINK_LIBRARIES ${name})
  string(MAKE_C_IDENTIFIER "${name}" id)
  set_property(GLOBAL PROPERTY MV_PROGRAM_MAY_LINK_${id} "${arg_MAY_LINK}")
endfunction()

# The libraries of the program: every library target made in a folder under app/.
function(mv_program_libraries out)
  mv_collect_targets(${PROJECT_SOURCE_DIR} all)
  set(found "")
  foreach(t IN LISTS all)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(rel MATCHES "^app/")
      list(APPEND found ${t})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The lower-case names (see mv_link_item_base) of the library files a link item or option names
# where it is no target: a path or a plain name (which CMake hands on as -l<name>) as it stands;
# among the words of a flag or an option ("-Wl,", "LINKER:", "SHELL:") only "-l<name>",
# "-l:<file>" and a file named as libraries are (".a", ".so", ".so.6"), so that a folder, a
# script or another flag names none.
function(mv_item_file_bases item in_options out)
  set(bases "")
  if(in_options OR item MATCHES "^(-|LINKER:|SHELL:)")
    mv_linker_words("${item}" words)
    foreach(w IN LISTS words)
      if(w MATCHES "^-l" OR (NOT w MATCHES "^-" AND w MATCHES "\\.(a|so|dylib)(\\.[0-9]+)*$"))
        mv_link_item_base("${w}" base)
        list(APPEND bases "${base}")
      endif()
    endforeach()
  else()
    mv_link_item_base("${item}" bases)
  endif()
  set(${out} "${bases}" PARENT_SCOPE)
endfunction()

# The libraries of the program that <target> links (<program>: them all), by every way CMake is
# told a link: its own links, its interface ones and those it hands straight to programs (a
# private or link-only one, through an alias, or named inside a generator expression whatever its
# condition); a library's file by its path, a plain name, an -l item or a linker's word among the
# links or the link options, known by the file names of the program's libraries (<files>, each
# made by the library beside it in <owners>); and what an interface or imported library it
# reaches links in turn, for such a library is no link of its own, only the links it hands on (so
# an interface library in between, of the program or not, hides none). <out> gets each library
# once; <out>_PATH_<library> the chain of links to it, "A -> Mid -> -lB".
function(mv_program_links_of target program files owners out)
  set(found "")
  set(seen ${target})
  set(todo ${target})
  string(MAKE_C_IDENTIFIER "${target}" id)
  set(path_${id} "${target}")
  while(todo)
    list(POP_FRONT todo t)
    string(MAKE_C_IDENTIFIER "${t}" tid)
    set(items "")
    set(options "")
    set(items_props INTERFACE_LINK_LIBRARIES INTERFACE_LINK_LIBRARIES_DIRECT)
    set(options_props INTERFACE_LINK_OPTIONS)
    if(t STREQUAL target)
      list(PREPEND items_props LINK_LIBRARIES)
      list(PREPEND options_props LINK_OPTIONS)
    else()
      # An imported library's own file.
      get_target_property(type ${t} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        mv_imported_values(${t} "IMPORTED_LOCATION;IMPORTED_IMPLIB" own_files)
        list(APPEND items ${own_files})
      endif()
    endif()
    foreach(kind items options)
      foreach(p IN LISTS ${kind}_props)
        get_target_property(v ${t} ${p})
        if(v)
          list(APPEND ${kind} ${v})
        endif()
      endforeach()
    endforeach()
    foreach(kind items options)
      set(in_options FALSE)
      set(written "")
      if(kind STREQUAL "options")
        set(in_options TRUE)
        set(written "the link option ")
      endif()
      foreach(x IN LISTS ${kind})
        # "::@(…)" marks links added from another folder; it names no library.
        if(x MATCHES "^::@")
          continue()
        endif()
        if(x MATCHES "\\$<")
          mv_genex_links("${x}" named)
        else()
          set(named "${x}")
        endif()
        foreach(n IN LISTS named)
          set(libs "")
          if(NOT in_options AND TARGET "${n}")
            get_target_property(aliased ${n} ALIASED_TARGET)
            if(aliased)
              set(n ${aliased})
            endif()
            if(n IN_LIST program)
              set(libs ${n})
            endif()
            get_target_property(imported ${n} IMPORTED)
            get_target_property(type ${n} TYPE)
            if((imported OR type STREQUAL "INTERFACE_LIBRARY") AND NOT n IN_LIST seen)
              list(APPEND seen ${n})
              list(APPEND todo ${n})
              string(MAKE_C_IDENTIFIER "${n}" nid)
              set(path_${nid} "${path_${tid}} -> ${x}")
            endif()
          else()
            mv_item_file_bases("${n}" ${in_options} bases)
            foreach(base IN LISTS bases)
              list(FIND files "${base}" at)
              if(at GREATER -1)
                list(GET owners ${at} lib)
                list(APPEND libs ${lib})
              endif()
            endforeach()
          endif()
          foreach(lib IN LISTS libs)
            if(NOT lib STREQUAL target AND NOT lib IN_LIST found)
              list(APPEND found ${lib})
              string(MAKE_C_IDENTIFIER "${lib}" lid)
              set(${out}_PATH_${lid} "${path_${tid}} -> ${written}${x}" PARENT_SCOPE)
            endif()
          endforeach()
        endforeach()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The table read and every library of the program held to its line (see above). Each breach
# is reported with SEND_ERROR, so one configuration names them all.
function(mv_check_program_links)
  include(${PROJECT_SOURCE_DIR}/${MORVANE_PROGRAM_LINKS_TABLE} OPTIONAL)
  get_property(table GLOBAL PROPERTY MV_PROGRAM_LINK_LIBRARIES)
  mv_program_libraries(program)
  foreach(name IN LISTS table)
    string(MAKE_C_IDENTIFIER "${name}" id)
    get_property(allowed GLOBAL PROPERTY MV_PROGRAM_MAY_LINK_${id})
    if(NOT name IN_LIST program)
      message(SEND_ERROR
        "${MORVANE_PROGRAM_LINKS_TABLE} has a line for ${name}, which is no library of the program (none made under "
        "app/ has that name): take the line away, or write the library's name as its target has it.")
    endif()
    foreach(l IN LISTS allowed)
      if(NOT l IN_LIST program)
        message(SEND_ERROR
          "${MORVANE_PROGRAM_LINKS_TABLE} lets ${name} link ${l}, which is no library of the program (none made under "
          "app/ has that name): the table holds only the links between the program's own libraries.")
      endif()
    endforeach()
  endforeach()
  # The file names of the program's libraries, each beside its library: a path, a plain name or
  # an -l item is known by them (a library's own name, and any other name its file is given).
  set(files "")
  set(owners "")
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  foreach(t IN LISTS program)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$")
      continue()
    endif()
    set(names ${t})
    foreach(p OUTPUT_NAME ARCHIVE_OUTPUT_NAME LIBRARY_OUTPUT_NAME)
      foreach(q ${p} ${p}_${config})
        get_target_property(v ${t} ${q})
        if(v AND NOT v MATCHES "\\$<")
          list(APPEND names ${v})
        endif()
      endforeach()
    endforeach()
    list(TRANSFORM names TOLOWER)
    list(REMOVE_DUPLICATES names)
    foreach(n IN LISTS names)
      list(APPEND files ${n})
      list(APPEND owners ${t})
    endforeach()
  endforeach()
  foreach(t IN LISTS program)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(NOT t IN_LIST table)
      message(SEND_ERROR
        "${t} is a library of the program (made in ${rel}), but which of the program's libraries it may link is "
        "written nowhere: give it its line in ${MORVANE_PROGRAM_LINKS_TABLE}, "
        "mv_program_links(${t} MAY_LINK <the program's libraries it links>).")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${t}" id)
    get_property(allowed GLOBAL PROPERTY MV_PROGRAM_MAY_LINK_${id})
    mv_program_links_of(${t} "${program}" "${files}" "${owners}" links)
    foreach(l IN LISTS links)
      if(NOT l IN_LIST allowed)
        string(MAKE_C_IDENTIFIER "${l}" lid)
        message(SEND_ERROR
          "${t} (made in ${rel}) links ${l}, a library of the program that its line in ${MORVANE_PROGRAM_LINKS_TABLE} "
          "does not allow:\n"
          "  ${links_PATH_${lid}}\n"
          "If the link is meant, add ${l} to the MAY_LINK of ${t} there; otherwise take the link away.")
      endif()
    endforeach()
  endforeach()
endfunction()
