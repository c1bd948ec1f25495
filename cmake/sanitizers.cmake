# Instrumented builds. CALLERID_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer for the
# whole build, every test included (.ci/run builds it into build-asan). CALLERID_FUZZ (clang): the
# same sanitizers plus libFuzzer's coverage, so that the targets in fuzz/ can link the library.
# Any undefined behaviour ends the process, so that a test or a fuzz run cannot pass over it.
if(CALLERID_SANITIZE OR CALLERID_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # Lets the code scale long loops (the endurance tests) to the instrumented speed.
    add_compile_definitions(CALLERID_SANITIZED)
endif()
if(CALLERID_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "CALLERID_FUZZ needs clang (libFuzzer): configure with CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
