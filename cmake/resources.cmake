# Icons and guide pictures are compiled into the library; qt_add_resources on the library target
# keeps the linker from dropping them.
file(GLOB CALLERID_RESOURCE_FILES CONFIGURE_DEPENDS
    RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    resources/*.ico resources/*.png resources/*.jpg)
if(CALLERID_RESOURCE_FILES)
    qt_add_resources(callerid callerid_resources PREFIX / FILES ${CALLERID_RESOURCE_FILES})
endif()
