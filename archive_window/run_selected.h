// Runs a program member: extracts it into the work drive, asks for parameters, runs
// it and deletes it again.
#pragma once

// Works on shell.run_name; returns in every case to the archive window.
void run_selected();
