# Turns one scdoc page into gzipped roff:
#   cmake -DSCDOC=... -DIN=page.1.scd -DOUT=page.1.gz -P scdoc.cmake
string(REGEX REPLACE "\\.gz$" "" roff "${OUT}")
execute_process(COMMAND ${SCDOC} INPUT_FILE ${IN} OUTPUT_FILE ${roff} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    file(REMOVE ${roff})
    message(FATAL_ERROR "scdoc failed on ${IN}")
endif()
execute_process(COMMAND gzip -9nf ${roff} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${roff}")
endif()
