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

# The FSK receivers' front end, the split of a device's frames into its lines and the demo's
# composing of its lines are written as loops over a block for the compiler to vectorise; at -O2
# GCC vectorises only loops that need no scalar remainder, which a block of any length does.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/FskCorrelator.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/MultiLineDecoder.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/RecordingComposer.cpp
        APPEND PROPERTY COMPILE_OPTIONS -fvect-cost-model=dynamic)
endif()
# A recording's samples, and the demo's composed lines, are converted to 16 bits in a loop the
# compiler vectorises only where it may compute both sides of the clamp; no floating-point
# exception is ever looked at.
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/sndfile/SndfileRecording.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/device/lineaudio/RecordingComposer.cpp
    APPEND PROPERTY COMPILE_OPTIONS -fno-trapping-math)
