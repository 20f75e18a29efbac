# cmake -DBUILD_DIR=... -DPREFIX=... -DWORK_DIR=... -P install_check.cmake
file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

foreach(file
    bin/quartet bin/quartet-server
    share/quartet/config/strings.plist share/quartet/fonts/arial.ttf
    share/quartet/fonts/wqy-microhei.ttc share/quartet/en/put.png share/quartet/zh/put.png
    share/quartet/bj.png share/quartet/poker_surface.png share/quartet/rules.md
    share/applications/quartet.desktop share/applications/quartet-link.desktop
    share/icons/hicolor/48x48/apps/quartet.png share/icons/hicolor/256x256/apps/quartet.png
    share/man/man6/quartet.6.gz share/man/man6/quartet-server.6.gz
    share/doc/quartet-server/examples/quartet-server.service)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# Runs an installed program from WORK_DIR, away from the build folder, with an
# empty home so that no user configuration is found.
function(run_installed expected_status expected_output)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=SDL_VIDEODRIVER --unset=XDG_CONFIG_HOME HOME=${WORK_DIR}
            ASAN_OPTIONS=detect_leaks=0 ${ARGN}
    WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status STREQUAL "${expected_status}" OR NOT "${out}${err}" MATCHES "${expected_output}")
    message(FATAL_ERROR "${ARGN}: status ${status}, output:\n${out}${err}")
  endif()
endfunction()

run_installed(0 "^Usage: quartet " ${PREFIX}/bin/quartet --help)
run_installed(0 "^quartet [0-9]+\\.[0-9]+\n$" ${PREFIX}/bin/quartet --version)

# The client's manual page: every usage line in the synopsis, none under the
# description, and the rules named where the package puts them.
execute_process(COMMAND gzip -dc ${PREFIX}/share/man/man6/quartet.6.gz OUTPUT_VARIABLE page
                RESULT_VARIABLE status)
string(REGEX REPLACE "\\\\-" "-" page_text "${page}")
string(REGEX MATCH "\n\\.SH SYNOPSIS\n(.*)\n\\.SH DESCRIPTION\n" synopsis "${page_text}")
set(synopsis "${CMAKE_MATCH_1}")
string(REGEX MATCHALL "\\.B quartet\n" usages "${synopsis}")
list(LENGTH usages usage_count)
if(NOT status EQUAL 0 OR usage_count LESS 2 OR NOT synopsis MATCHES "--local")
  message(FATAL_ERROR "the manual page's synopsis:\n${synopsis}")
endif()
if(NOT page_text MATCHES "/usr/share/quartet/rules\\.md" OR page_text MATCHES "docs/rules")
  message(FATAL_ERROR "the manual page does not name the installed rules")
endif()
run_installed(0 "Usage: quartet-server " ${PREFIX}/bin/quartet-server --help)
# Past the resource check (configuration and font found in share/quartet),
# the client stops only for want of a display.
run_installed(1 "quartet: can not open the game window" ${PREFIX}/bin/quartet)

# The menu entry plays against the computer; its one action, on the server.
file(STRINGS ${PREFIX}/share/applications/quartet.desktop execs REGEX "^Exec=")
if(NOT execs STREQUAL "Exec=quartet --local;Exec=quartet")
  message(FATAL_ERROR "the desktop entry's commands: ${execs}")
endif()
file(READ ${PREFIX}/share/applications/quartet.desktop entry)
if(NOT entry MATCHES "\nActions=server;\n.*\n\\[Desktop Action server\\]\nName=[^\n]+\nExec=quartet\n")
  message(FATAL_ERROR "the desktop entry's action:\n${entry}")
endif()
run_installed(1 "quartet: can not open the game window" ${PREFIX}/bin/quartet --local)

# The hidden entry opens quartet: links on the server; a link is no local game.
file(READ ${PREFIX}/share/applications/quartet-link.desktop link_entry)
if(NOT link_entry MATCHES "\nExec=quartet %u\n" OR
   NOT link_entry MATCHES "\nMimeType=x-scheme-handler/quartet;\n" OR
   NOT link_entry MATCHES "\nNoDisplay=true\n")
  message(FATAL_ERROR "the link's desktop entry:\n${link_entry}")
endif()
run_installed(2 "can not be joined with --local" ${PREFIX}/bin/quartet --local quartet:join/K7M2QX)
file(REMOVE_RECURSE ${PREFIX} ${WORK_DIR})
