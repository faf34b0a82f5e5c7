// The UI callback registrars the UI application hands to the 2-D system:
// the callbacks of every platform, in the order flow questions, flow
// exceptions, scenes, monitors, activators; and the platform's own list,
// which is empty on this platform.
#pragma once

class cVI2_CBRegistry;

// Always true; each registration reports its own failure.
bool UICB_ALL_MasterRegister(cVI2_CBRegistry& reg);
// Registers nothing; true.
bool UICB_PC_MasterRegister(cVI2_CBRegistry& reg);
