// The emulated PC: the one header the programs include to reach the machine.
// Everything above platform/ talks to the PC through these functions only; no host
// type crosses this line.
#pragma once

#include "platform/bios.h"
#include "platform/dos.h"

// Sets up the machine for a program: the adapter kind (TOVEL_ADAPTER), the row count
// that fits the terminal, the front (terminal, or headless with TOVEL_FRONT=headless or
// without a terminal), the DOS drives and environment. The arguments are host paths
// as a host shell gives them: each that dos_host_argument translates is replaced in
// argv by its DOS form, and the current directory is made one DOS reaches
// (dos_reach_current_directory), a drive rooted at it when it is too deep. Call once,
// first thing in main.
void pc_start(int argc, char** argv);

// Gives the terminal back as it was. Safe to call more than once; also runs at exit
// and on SIGINT, SIGTERM and SIGHUP.
void pc_stop();

// Ends the program with the status, through pc_stop.
[[noreturn]] void pc_exit(int status);

// Keeps the text the screen shows now (its rows from the first to the last with
// something on them, trailing blanks dropped), to be written to standard error once
// the terminal is given back: the message a program ends with stays readable there.
void pc_report_at_exit();
