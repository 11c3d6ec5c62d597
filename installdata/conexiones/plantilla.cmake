# Writes OUTPUT: the connection template TEMPLATE with its database
# ("catalogo") set to CATALOGUE and its connection named after the program
# ("nombre" and "Nombreultimaconexion" get " de " PROGRAM), so that the
# suite's one connection folder tells the programs' connections apart. The
# templates have CR LF line ends, which file(READ) does not keep: they are
# put back.
file(READ ${TEMPLATE} text)
string(REPLACE "\r" "" text "${text}")
string(REGEX REPLACE "\\[catalogo\\]=[^#\n]*#" "[catalogo]=${CATALOGUE}#" named "${text}")
if(NOT named MATCHES "\\[catalogo\\]=${CATALOGUE}#")
  message(FATAL_ERROR "${TEMPLATE} has no [catalogo] line")
endif()
foreach(key nombre Nombreultimaconexion)
  string(REGEX MATCH "\\[${key}\\]=[^#\n]*#" line "${named}")
  if(NOT line)
    message(FATAL_ERROR "${TEMPLATE} has no [${key}] line")
  endif()
  string(REGEX REPLACE "#$" " de ${PROGRAM}#" renamed "${line}")
  string(REPLACE "${line}" "${renamed}" named "${named}")
endforeach()
string(REPLACE "\n" "\r\n" named "${named}")
file(WRITE ${OUTPUT} "${named}")
