# The built-in interfaces are PascalScript sources in resources/scripts. The
# build compiles each with qvscript (a syntax check that also writes the
# compiled form) and embeds the compiled form as the Qt resource
# ":/builtin/QVS/<name>", where start-up enters it into the resource table.
function(qv_add_builtin_scripts target)
  set(out_dir ${CMAKE_BINARY_DIR}/builtin/QVS)
  set(compiled)
  foreach(name ${ARGN})
    set(source ${PROJECT_SOURCE_DIR}/resources/scripts/${name}.pas)
    set(output ${out_dir}/${name}.qvs)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
      COMMAND $<TARGET_FILE:qvscript> compile ${source} -o ${output}
      DEPENDS ${source} qvscript
      COMMENT "Compiling the built-in interface ${name}"
      VERBATIM)
    set_source_files_properties(${output} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS ${name})
    list(APPEND compiled ${output})
  endforeach()
  qt_add_resources(${target} qv_builtin_scripts PREFIX /builtin/QVS BASE ${out_dir} FILES ${compiled})
endfunction()
