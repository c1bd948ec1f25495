# The parts that need a large library are shared modules that the program loads the first time it
# needs them (platform/ModuleLoader.h), so that a start that never uses them maps none of their
# libraries. Each module's sources are the folder given to add_callerid_module, kept out of the
# program's library; the program reaches them only through the interface header beside that folder.
# Built: build/modules/. Installed: the package's library folder, found from the executable's own
# place (CALLERID_MODULES_FROM_BINDIR).
include(GNUInstallDirs)
set(CALLERID_MODULE_BUILD_DIR ${CMAKE_BINARY_DIR}/modules)
set(CALLERID_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/callerid-test)
file(RELATIVE_PATH CALLERID_MODULES_FROM_BINDIR ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${CALLERID_MODULE_INSTALL_DIR})
set(CALLERID_MODULE_FOLDERS platform/tone device/lineaudio/spandsp device/lineaudio/sndfile
    device/lineaudio/alsa device/mqtt/mosquitto device/modem/serialport)

add_custom_target(callerid-modules)

# add_callerid_module(NAME FOLDER LIBRARIES...): libcallerid-NAME.so from FOLDER's sources.
function(add_callerid_module name folder)
    # The program's library leaves out only the listed folders: a module's sources built into both
    # would give the program a second copy of them.
    if(NOT folder IN_LIST CALLERID_MODULE_FOLDERS)
        message(FATAL_ERROR "add_callerid_module: ${folder} is not in CALLERID_MODULE_FOLDERS")
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    add_library(callerid-${name} MODULE ${sources})
    target_include_directories(callerid-${name} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(callerid-${name} PRIVATE Qt6::Core ${ARGN})
    set_target_properties(callerid-${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CALLERID_MODULE_BUILD_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    # A module needs nothing of the program but the interface it implements: an undefined symbol
    # is a fault at build time, not at the user's first call. (The sanitizers' runtime is the
    # executable's, so they leave symbols to it.)
    if(NOT CALLERID_SANITIZE AND NOT CALLERID_FUZZ)
        target_link_options(callerid-${name} PRIVATE -Wl,--no-undefined)
    endif()
    install(TARGETS callerid-${name} LIBRARY DESTINATION ${CALLERID_MODULE_INSTALL_DIR})
    add_dependencies(callerid-modules callerid-${name})
endfunction()
