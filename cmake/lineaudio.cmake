# Line audio: the caller-ID control that decodes telephone-line audio (device/lineaudio/, globbed
# into the library), its command-line companion, and the tool that writes the demonstration
# recording and test recordings to files.
pkg_check_modules(SPANDSP REQUIRED IMPORTED_TARGET spandsp)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)
# spandsp (the second opinion, the transmitters, the message fields), libsndfile with
# libsamplerate (recordings) and ALSA (live capture) are modules, loaded when a control first
# needs them.
add_callerid_module(spandsp device/lineaudio/spandsp PkgConfig::SPANDSP)
add_callerid_module(sndfile device/lineaudio/sndfile PkgConfig::SNDFILE PkgConfig::SAMPLERATE)
add_callerid_module(alsa device/lineaudio/alsa PkgConfig::ALSA)

add_executable(callerid-decode tools/callerid-decode/main.cpp)
target_link_libraries(callerid-decode PRIVATE callerid)

add_executable(make-demo-recording tools/make-demo-recording/main.cpp)
target_link_libraries(make-demo-recording PRIVATE callerid PkgConfig::SNDFILE)

# The decoder, the demo's composing and the recordings' conversions are written as loops over a
# block and over a character's readings for the compiler to vectorise and unroll, as -O3 does: the
# default build (with debugging information, -O2) builds them as a Release build does, so that the
# program it runs decodes as the installed one. At -O2 GCC leaves loops such as the bit clock's
# timing search scalar and vectorises only loops that need no scalar remainder.
file(GLOB_RECURSE CALLERID_LINEAUDIO_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/*.cpp)
set_property(SOURCE ${CALLERID_LINEAUDIO_SOURCES}
    APPEND PROPERTY COMPILE_OPTIONS $<$<CONFIG:RelWithDebInfo>:-O3>)
# A recording's samples, and the demo's composed lines, are converted to 16 bits in a loop the
# compiler vectorises only where it may compute both sides of the clamp; no floating-point
# exception is ever looked at.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/sndfile/SndfileRecording.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/RecordingComposer.cpp
    APPEND PROPERTY COMPILE_OPTIONS -fno-trapping-math)
