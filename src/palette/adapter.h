// Finds out once whether the active display is driven by a VGA.
#pragma once

extern bool VgaPresent;

void InitAdapterDetection();
// Back to the load-time state: no VGA known of.
void ResetAdapterDetection();
void DetectAdapter();
