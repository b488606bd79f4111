// Removes the extracted copies of the listed members from the extraction directory.
#pragma once

// Deletes extract_dir + name for every listed member, reporting each on a plain screen,
// then waits for a key and puts the window back.
void delete_extracted();
