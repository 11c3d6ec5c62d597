# Writes OUTPUT: the connection template TEMPLATE with its database
# ("catalogo") set to CATALOGUE. The templates have CR LF line ends, which
# file(READ) does not keep: they are put back.
file(READ ${TEMPLATE} text)
string(REPLACE "\r" "" text "${text}")
string(REGEX REPLACE "\\[catalogo\\]=[^#\n]*#" "[catalogo]=${CATALOGUE}#" named "${text}")
if(NOT named MATCHES "\\[catalogo\\]=${CATALOGUE}#")
  message(FATAL_ERROR "${TEMPLATE} has no [catalogo] line")
endif()
string(REPLACE "\n" "\r\n" named "${named}")
file(WRITE ${OUTPUT} "${named}")
