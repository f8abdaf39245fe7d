# One icon picture of the browser build: rasterised from its SVG, its colours cut to a palette that
# the eye cannot tell from the full picture, then packed as tightly as PNG allows. The page carries
# every picture over the network, where a palette picture is a third of a full-colour one.
#
#   cmake -DRSVG=... -DPNGQUANT=... -DZOPFLIPNG=... -DSVG=in.svg -DPNG=out.png -DSIZE=N -P WebIcon.cmake

execute_process(COMMAND "${RSVG}" -w ${SIZE} -h ${SIZE} "${SVG}" -o "${PNG}" RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "rsvg-convert failed on ${SVG}")
endif()
# The quality floor keeps a picture whose colours a palette cannot hold whole: pngquant then
# leaves it alone (exit code 99) and the full-colour picture is kept as it is.
execute_process(COMMAND "${PNGQUANT}" --quality=80-98 --speed 1 --strip --force --output "${PNG}.q" "${PNG}"
                RESULT_VARIABLE _rc)
if(_rc EQUAL 0)
  file(RENAME "${PNG}.q" "${PNG}")
elseif(NOT _rc EQUAL 99)
  message(FATAL_ERROR "pngquant failed on ${PNG} (exit code ${_rc})")
endif()
execute_process(COMMAND "${ZOPFLIPNG}" -y "${PNG}" "${PNG}" RESULT_VARIABLE _rc OUTPUT_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "zopflipng failed on ${PNG}")
endif()
