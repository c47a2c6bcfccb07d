# Composes the delivery viewer's folder, which the delivery writer copies onto every medium as it is: the
# viewer (as Markscope), every library it loads except those on the base list (BASE_LIST), the Qt plugins
# it uses with their own libraries, Qt's Japanese translation and a qt.conf that points Qt there. The
# viewer carries RPATH $ORIGIN (DT_RPATH, which also serves the libraries it loads), so the copy loads
# nothing from the build or from the system but the base.
#
#   cmake -DVIEWER=<program> -DPROGRAM_DIR=<dir> -DOUT=<folder> -DBASE_LIST=<file> -DOBJDUMP=<objdump>
#         -DPLUGIN_DIR=<Qt's plugin folder> -DPLUGINS=<kind/file,...> -DTRANSLATIONS=<files>
#         -P ViewerFolder.cmake

foreach(var VIEWER PROGRAM_DIR OUT BASE_LIST OBJDUMP)
  if(NOT ${var})
    message(FATAL_ERROR "ViewerFolder.cmake: ${var} is not set")
  endif()
endforeach()

# The base list's file-name patterns as regular expressions over a resolved path.
file(STRINGS ${BASE_LIST} base_lines)
set(base_regexes)
foreach(line ${base_lines})
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "([][.+?^$(){}|\\\\])" "\\\\\\1" regex "${line}")
  string(REPLACE "*" "[^/]*" regex "${regex}")
  list(APPEND base_regexes "(^|/)${regex}$")
endforeach()

string(REPLACE "," ";" PLUGINS "${PLUGINS}")
string(REPLACE "," ";" TRANSLATIONS "${TRANSLATIONS}")
set(plugin_files)
foreach(plugin ${PLUGINS})
  list(APPEND plugin_files ${PLUGIN_DIR}/${plugin})
endforeach()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "linux+elf")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL "objdump")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${OBJDUMP}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES ${VIEWER}
  MODULES ${plugin_files}
  DIRECTORIES ${PROGRAM_DIR}
  RESOLVED_DEPENDENCIES_VAR all_resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved)
if(unresolved)
  message(FATAL_ERROR "The viewer needs libraries that cannot be found: ${unresolved}")
endif()
# The base libraries stay behind; what they need themselves and the base lacks comes along, so that it is
# found beside the viewer too.
set(resolved)
foreach(library ${all_resolved})
  set(on_base FALSE)
  foreach(regex ${base_regexes})
    if(library MATCHES "${regex}")
      set(on_base TRUE)
      break()
    endif()
  endforeach()
  if(NOT on_base)
    list(APPEND resolved ${library})
  endif()
endforeach()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT} ${OUT}/translations)

# Each file under the name it is looked for by, with its own bytes (a link is followed).
function(viewer_copy source target)
  get_filename_component(real "${source}" REALPATH)
  file(COPY_FILE "${real}" "${target}")
endfunction()

viewer_copy(${VIEWER} ${OUT}/Markscope)
foreach(library ${resolved})
  get_filename_component(name "${library}" NAME)
  viewer_copy(${library} ${OUT}/${name})
  # A search path of its own (exiv2 names one beside its install place) would pass over the folder.
  unset(rpath)
  unset(runpath)
  file(READ_ELF ${OUT}/${name} RPATH rpath RUNPATH runpath)
  if((rpath AND NOT rpath STREQUAL "$ORIGIN") OR (runpath AND NOT runpath STREQUAL "$ORIGIN"))
    file(RPATH_SET FILE ${OUT}/${name} NEW_RPATH "$ORIGIN")
  endif()
endforeach()
foreach(plugin ${PLUGINS})
  get_filename_component(kind "${plugin}" DIRECTORY)
  file(MAKE_DIRECTORY ${OUT}/plugins/${kind})
  viewer_copy(${PLUGIN_DIR}/${plugin} ${OUT}/plugins/${plugin})
endforeach()
foreach(translation ${TRANSLATIONS})
  if(EXISTS ${translation})
    get_filename_component(name "${translation}" NAME)
    viewer_copy(${translation} ${OUT}/translations/${name})
  endif()
endforeach()
file(WRITE ${OUT}/qt.conf "[Paths]\nPrefix=.\nPlugins=plugins\nTranslations=translations\n")
