# Line audio: the caller-ID control that decodes telephone-line audio (device/lineaudio/, globbed
# into the library), its command-line companion, and the tool that writes the demonstration
# recording and test recordings to files.
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET spandsp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
target_link_libraries(callerid PUBLIC PkgConfig::SPANDSP PkgConfig::SNDFILE PkgConfig::SAMPLERATE)

add_executable(callerid-decode tools/callerid-decode/main.cpp)
target_link_libraries(callerid-decode PRIVATE callerid)

add_executable(make-demo-recording tools/make-demo-recording/main.cpp)
target_link_libraries(make-demo-recording PRIVATE callerid)
