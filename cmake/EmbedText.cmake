# morvex_embed_text(<file> <source> <symbol>) writes a C++ source that holds a text file as a
# null-terminated array of bytes (unsigned char), so that the program carries its data and needs no path to it, in
# the build tree or installed. It is written when CMake configures, and CMake configures again when
# the file changes; an unchanged file rewrites nothing, so nothing compiles again.
function(morvex_embed_text input output symbol)
  file(READ ${input} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REPEAT "0x..," 16 row)
  string(REGEX REPLACE "(${row})" "\\1\n  " bytes "${bytes}")
  get_filename_component(name ${input} NAME)
  file(WRITE ${output}.new "// Made by cmake/EmbedText.cmake from ${name}: do not edit.\n"
       "extern const unsigned char ${symbol}[];\nconst unsigned char ${symbol}[] = {\n  ${bytes}0x00};\n")
  configure_file(${output}.new ${output} COPYONLY)
  file(REMOVE ${output}.new)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()
