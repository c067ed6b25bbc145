// Finds out once whether the active display is driven by a VGA.
#pragma once

extern bool VgaPresent;

void InitAdapterDetection();
void DetectAdapter();
