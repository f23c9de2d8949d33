# JUCE modules are interface libraries whose sources compile into whatever
# links them. Our plug-in's shared code and the hosting library each compile
# JUCE once and link it privately; anything built on top of them takes their
# headers and definitions from here instead of compiling JUCE again.
function(ostrel_use_juce_of consumer provider)
    target_include_directories(${consumer} PRIVATE
        $<TARGET_PROPERTY:${provider},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${consumer} PRIVATE
        $<TARGET_PROPERTY:${provider},COMPILE_DEFINITIONS>)
    target_link_libraries(${consumer} PRIVATE ${provider})
endfunction()
