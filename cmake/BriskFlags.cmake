# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

if(BRISK_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# Third-party C sources compiled into the library keep their own style.
function(brisk_quiet_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
