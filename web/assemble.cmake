# Writes OUTPUT: the page SHELL with the script SCRIPT in place of its
# {{{ SCRIPT }}} line, so that the page is one file.
file(READ ${SHELL} shell)
file(READ ${SCRIPT} script)
string(FIND "${script}" "</script" closing)
if(NOT closing EQUAL -1)
  message(FATAL_ERROR "${SCRIPT} holds a closing script tag")
endif()
string(REPLACE "{{{ SCRIPT }}}" "<script>\n${script}\n</script>" page "${shell}")
file(WRITE ${OUTPUT} "${page}")
