# The line simulator: a caller-ID transmitter and a telephone-line channel written from the
# standards, apart from the program's own decoder, so that tests, the benchmark and the test
# recordings can hold the decoder to it. The program itself does not link it.
file(GLOB LINESIM_SOURCES CONFIGURE_DEPENDS linesim/*.cpp linesim/*.h)
add_library(linesim STATIC ${LINESIM_SOURCES})
target_include_directories(linesim PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(linesim PUBLIC PkgConfig::SNDFILE)

add_executable(make-test-recording tools/make-test-recording/main.cpp
    tools/make-test-recording/TestCalls.cpp tools/make-test-recording/TestCalls.h)
target_link_libraries(make-test-recording PRIVATE linesim)
