# Raw resources (shader sources, small pictures) compiled into a layer.
#
# kestrova_embed_resources(<target> <function> <file>...) adds a generated
# source to the target that defines
#     std::string_view <function>(std::string_view fileName);
# answering the bytes of the listed file with that name (no folder), or an
# empty view for any other name. The source is regenerated whenever one of the
# files changes, so editing a shader needs no reconfigure.

set(KESTROVA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResourcesScript.cmake)

function(kestrova_embed_resources target function)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${function}.cpp)
  set(files)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND files ${abs})
  endforeach()
  string(REPLACE ";" "|" joined "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFUNCTION=${function} -DFILES=${joined}
            -P ${KESTROVA_EMBED_SCRIPT}
    DEPENDS ${files} ${KESTROVA_EMBED_SCRIPT}
    COMMENT "Embedding resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
