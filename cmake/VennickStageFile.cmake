# cmake -DSOURCE=<built file> -DDESTINATION=<staged file> -P VennickStageFile.cmake
# A hard link where the file system allows one, else a copy.
get_filename_component(folder ${DESTINATION} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(REMOVE ${DESTINATION})
file(CREATE_LINK ${SOURCE} ${DESTINATION} COPY_ON_ERROR)
