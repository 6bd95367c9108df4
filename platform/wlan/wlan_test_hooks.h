// For tests only: the service refuses the next notification registration,
// as a platform short of resources would.
#pragma once

void WlanFailNextRegistrationForTest();
