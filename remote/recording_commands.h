// The command link's recording family as far as a lab needs it to record
// to a file: the acquisition mode, the record key and the event markers.
#pragma once

void SetAcquisitionModeCommand();
void QueryAcquisitionModeCommand();
void SetRecordCommand();
void QueryRecordCommand();
void WriteMarkerCommand();
