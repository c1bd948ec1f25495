#pragma once

// Start-up: title, the four windows in their order, the message loop; returns the exit code.
int runProgram(int& argc, char** argv);
