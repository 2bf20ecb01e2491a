# Writes the man page relvane.1.gz from the program's own --help, so that the two
# never disagree. Run as a script: -DPROGRAM=... -DOUTPUT=... -DVERSION=...
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${result})")
endif()
# The usage names the program by the path it was started from.
string(REGEX REPLACE "^Usage: [^ ]+" "Usage: relvane" usage "${usage}")
# Lines that start with a dot or a quote would be read as requests; backslashes as escapes.
string(REPLACE "\\" "\\e" usage "${usage}")
string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" usage "${usage}")
file(WRITE ${OUTPUT}.tmp
".TH RELVANE 1 \"\" \"Relvane ${VERSION}\" \"User Commands\"
.SH NAME
relvane \\- schema design for Firebird databases
.SH SYNOPSIS
.B relvane
[\\fIoptions\\fR]
.SH DESCRIPTION
A desktop schema-design tool for Firebird databases: a model repository with versions,
entity-relationship diagrams whose references become foreign keys, table design dialogs
that generate DDL, and a change protocol with an undo statement for every change.
Started without options it opens the model login; the options below do their work and
exit without a display. The password of a database user comes from ISC_PASSWORD, never
from the command line.
.SH OPTIONS
.nf
${usage}.fi
.SH ENVIRONMENT
.TP
.B ISC_USER, ISC_PASSWORD
The Firebird user and password of the command-line options.
.SH SEE ALSO
.BR isql-fb (1),
.BR gbak (1)
")
file(REMOVE ${OUTPUT})
file(ARCHIVE_CREATE OUTPUT ${OUTPUT} PATHS ${OUTPUT}.tmp FORMAT raw COMPRESSION GZip)
file(REMOVE ${OUTPUT}.tmp)
