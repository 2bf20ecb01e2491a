#pragma once
// Creates the data modules in the order the program depends on and destroys them in
// reverse. The program and the tests both go through here.

void CreateDataModules();
void DestroyDataModules();
