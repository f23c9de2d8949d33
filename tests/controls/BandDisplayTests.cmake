ostrel_add_unit_test(ostrel_band_display_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/BandDisplayTest.cpp")
