# Fails unless the module's dynamic symbol table defines exactly the expected
# names. Run as: cmake -DNM=<nm> -DMODULE=<file> -DEXPECTED=<a,b,c> -P CheckExports.cmake
execute_process(COMMAND "${NM}" -D --defined-only --format=posix "${MODULE}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE problem RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${MODULE}: ${problem}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ")
        list(APPEND exported "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(SORT exported)

string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)

if(NOT exported STREQUAL expected)
    set(extra ${exported})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    if(exported)
        list(REMOVE_ITEM missing ${exported})
    endif()
    list(LENGTH extra extra_count)
    message(FATAL_ERROR "${MODULE} exports what it should not or lacks an entry point\n"
        "  missing: ${missing}\n  beyond the entry points (${extra_count}): ${extra}")
endif()
message(STATUS "${MODULE} exports exactly: ${exported}")
