# Makes the sample folder with pkarc: run as cmake -P with PKARC (the archiver),
# SOURCE (samples/ of the source tree) and OUT (the sample folder, made afresh).
#   MANY.ARC      every file of files/, so that every method shows
#   COMMENTS.ARC  four texts with an archive comment and a comment for each member
#   SECRET.ARC    garbled with the password SESAME
#   PROJECT.ARC   the files of the subfolder PROJECT (kept beside the archives)
#   NOTANARC.ARC  a text file, not an archive
# Only relative names are given to pkarc, so the folders' own names do not matter.

# Runs pkarc in dir with the arguments; input, when given, is its standard input.
function(run_pkarc dir input)
  if(input)
    set(input_option INPUT_FILE ${input})
  endif()
  execute_process(COMMAND ${PKARC} ${ARGN} WORKING_DIRECTORY ${dir} ${input_option}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkarc ${ARGN} in ${dir} failed (${status}):\n${output}")
  endif()
endfunction()

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(stage ${OUT}/STAGE)
file(COPY ${SOURCE}/files/ DESTINATION ${stage}/MANY)
file(COPY ${SOURCE}/project/ DESTINATION ${OUT}/PROJECT)
file(COPY ${SOURCE}/NOTANARC.ARC DESTINATION ${OUT})

run_pkarc(${OUT} "" -a MANY.ARC STAGE\\MANY\\*.*)
run_pkarc(${OUT} "" -a PROJECT.ARC PROJECT\\*.*)
run_pkarc(${OUT} "" -agSESAME SECRET.ARC STAGE\\MANY\\LETTER.TXT STAGE\\MANY\\MEMO.TXT
          STAGE\\MANY\\ADDRESS.TXT STAGE\\MANY\\BUDGET.CSV STAGE\\MANY\\COUNT.C)
run_pkarc(${OUT} "" -a COMMENTS.ARC STAGE\\MANY\\LETTER.TXT STAGE\\MANY\\NOTES.TXT
          STAGE\\MANY\\POEM.TXT STAGE\\MANY\\RECIPE.TXT)
run_pkarc(${OUT} ${SOURCE}/comments/ARCHIVE.TXT -x COMMENTS.ARC)
run_pkarc(${OUT} ${SOURCE}/comments/MEMBERS.TXT -c COMMENTS.ARC)
file(REMOVE_RECURSE ${stage})
