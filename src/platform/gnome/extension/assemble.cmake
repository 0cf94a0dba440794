# Puts a GNOME Shell extension together in the form one range of GNOME Shell
# versions loads. The extension is written once: its shared files as ES
# modules (import ... from 'gi://...', export), with two small entry files,
# extension.js (GNOME Shell 45 and later construct its default export) and
# legacy/extension.js (GNOME Shell 43 and 44 call its init, enable and
# disable). For the legacy form the shared files' imports and exports become
# the imports.* and var declarations those versions read.
#
#   cmake -DSOURCE=DIR -DOUTPUT=DIR -DFORM=module|legacy -DSHARED="a.js;b.js" -P assemble.cmake
#
# SOURCE holds the shared files, the two entries and metadata.json.in, whose
# @SHELL_VERSIONS@ becomes the versions of the form: "43", "44" or "45" to "49".
foreach(var SOURCE OUTPUT FORM SHARED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "assemble.cmake: ${var} is not set")
  endif()
endforeach()

if(FORM STREQUAL "module")
  set(SHELL_VERSIONS "\"45\", \"46\", \"47\", \"48\", \"49\"")
  set(entry "${SOURCE}/extension.js")
elseif(FORM STREQUAL "legacy")
  set(SHELL_VERSIONS "\"43\", \"44\"")
  set(entry "${SOURCE}/legacy/extension.js")
else()
  message(FATAL_ERROR "assemble.cmake: FORM is module or legacy, not '${FORM}'")
endif()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
configure_file("${SOURCE}/metadata.json.in" "${OUTPUT}/metadata.json" @ONLY)
configure_file("${entry}" "${OUTPUT}/extension.js" COPYONLY)

foreach(name IN LISTS SHARED)
  file(READ "${SOURCE}/${name}" text)
  if(FORM STREQUAL "legacy")
    # import Gio from 'gi://Gio';  ->  const Gio = imports.gi.Gio;
    string(REGEX REPLACE "import ([A-Za-z_]+) from 'gi://([A-Za-z_]+)';"
      "const \\1 = imports.gi.\\2;" text "${text}")
    # import * as Main from 'resource:///org/gnome/shell/ui/main.js';  ->  const Main = imports.ui.main;
    string(REGEX REPLACE "import \\* as ([A-Za-z_]+) from 'resource:///org/gnome/shell/([a-z]+)/([A-Za-z]+)\\.js';"
      "const \\1 = imports.\\2.\\3;" text "${text}")
    # import * as Logic from './logic.js';  ->  the extension's own file
    string(REGEX REPLACE "import \\* as ([A-Za-z_]+) from '\\./([A-Za-z]+)\\.js';"
      "const \\1 = imports.misc.extensionUtils.getCurrentExtension().imports.\\2;" text "${text}")
    # Only var and function declarations are visible to imports.*.
    string(REGEX REPLACE "export class ([A-Za-z_]+)" "var \\1 = class \\1" text "${text}")
    string(REGEX REPLACE "export (const|let) " "var " text "${text}")
    string(REGEX REPLACE "export (async function|function) " "\\1 " text "${text}")
    if(text MATCHES "(^|\n)(import|export) ")
      message(FATAL_ERROR "assemble.cmake: ${name} has an import or export the legacy form cannot express")
    endif()
  endif()
  file(WRITE "${OUTPUT}/${name}" "${text}")
endforeach()
