# Line audio: the caller-ID control that decodes telephone-line audio (device/lineaudio/, globbed
# into the library), its command-line companion, and the generator of the demonstration recording.
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET spandsp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(callerid PUBLIC PkgConfig::SPANDSP PkgConfig::SNDFILE PkgConfig::SAMPLERATE)

add_executable(callerid-decode tools/callerid-decode/main.cpp)
target_link_libraries(callerid-decode PRIVATE callerid)

add_executable(make-demo-recording tools/make-demo-recording/main.cpp)
target_link_libraries(make-demo-recording PRIVATE callerid)

# The demonstration recording is made at build time and lies next to the program, where the
# demo control looks for it.
set(CALLERID_DEMO_RECORDING ${CMAKE_BINARY_DIR}/callerid-demo.wav)
add_custom_command(OUTPUT ${CALLERID_DEMO_RECORDING}
    COMMAND make-demo-recording ${CALLERID_DEMO_RECORDING}
    DEPENDS make-demo-recording
    COMMENT "Making the demonstration recording")
add_custom_target(demo-recording ALL DEPENDS ${CALLERID_DEMO_RECORDING})
