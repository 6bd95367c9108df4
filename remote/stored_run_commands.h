// The command link's stored-run commands: the block and window under review
// (OUTBloc), the replay page (PAGe REPLay), the descriptor of the current run
// (READCUrren) and the stored samples in paced packets (DEFPAcq, READPAcq).
#pragma once

void SetReviewBlockCommand();
void QueryReviewBlockCommand();
void SetPageCommand();
void QueryPageCommand();
void SendCurrentDescriptor();
void SetPacketCommand();
void SendStoredRunPacket();
// The transfer state back to its start (a new client, tests).
void ResetStoredRunTransfer();
