# Renders a man page as plain text with CR LF line ends, for the Windows zip:
#   cmake -DMAN=man -DPAGE=labdesk.1 -DTEXT=labdesk.txt -P man-to-text.cmake
# In the C locale man writes ASCII, which every Windows editor shows right,
# 80 columns wide, and with no overstriking when its output is no terminal.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C MANWIDTH=80 MAN_KEEP_FORMATTING= ${MAN} -l ${PAGE}
  OUTPUT_VARIABLE text
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} failed: ${status}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
