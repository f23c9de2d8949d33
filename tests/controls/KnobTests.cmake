ostrel_add_unit_test(ostrel_knob_tests
    SOURCES
        "${CMAKE_CURRENT_LIST_DIR}/KnobTest.cpp"
        "${CMAKE_CURRENT_LIST_DIR}/LookAndFeelTest.cpp")
