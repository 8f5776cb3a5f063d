# The offsetdb package: the program as the imported executable offsetdb::offsetdb, and
#
#   offsetdb_add_listing(<output> <input> [SYNTAX <syntax>] [LABEL <name>] [PER_LINE <n>]
#                        [CPU <cpu>] [DECODER] [CONST])
#
# which adds the rule that writes <output>, relative to the current binary directory, as the
# listing of <input>, relative to the current source directory, and writes it again whenever the
# input or the program changes. List <output> among a target's sources to build it in. CONST
# puts the codes in read-only memory (--const): a C listing's array const, or with DECODER a unit
# with NAME_decode_to.
include(${CMAKE_CURRENT_LIST_DIR}/offsetdbTargets.cmake)

function(offsetdb_add_listing output input)
  cmake_parse_arguments(PARSE_ARGV 2 listing "DECODER;CONST" "SYNTAX;LABEL;PER_LINE;CPU" "")
  if(listing_UNPARSED_ARGUMENTS OR listing_KEYWORDS_MISSING_VALUES)
    message(FATAL_ERROR "offsetdb_add_listing: unexpected arguments "
                        "'${listing_UNPARSED_ARGUMENTS}${listing_KEYWORDS_MISSING_VALUES}'")
  endif()
  cmake_path(ABSOLUTE_PATH output BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} NORMALIZE)
  cmake_path(ABSOLUTE_PATH input BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
  set(options)
  foreach(option IN ITEMS SYNTAX LABEL PER_LINE CPU)
    if(DEFINED listing_${option})
      string(TOLOWER "${option}" name)
      string(REPLACE "_" "-" name "${name}")
      list(APPEND options "--${name}=${listing_${option}}")
    endif()
  endforeach()
  if(listing_DECODER)
    list(APPEND options --decoder)
  endif()
  if(listing_CONST)
    list(APPEND options --const)
  endif()
  cmake_path(GET output FILENAME output_name)
  add_custom_command(
    OUTPUT ${output}
    COMMAND offsetdb::offsetdb ${options} -o ${output} -- ${input}
    DEPENDS ${input} $<TARGET_FILE:offsetdb::offsetdb>
    COMMENT "Writing the listing ${output_name}"
    VERBATIM)
endfunction()
