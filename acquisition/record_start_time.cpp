#include "acquisition/record_start_time.h"

#include <cstdio>

#include "storage/recording_writer.h"

void FormatRecordStartTime(char* buffer, size_t size, int withSeconds) {
    const ClockTime& t = gLatchedRecordTime;
    if (withSeconds) {
        snprintf(buffer, size, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month + 1, t.years + 1900, t.hours, t.minutes, t.seconds);
    } else {
        snprintf(buffer, size, "%02d/%02d/%04d %02d:%02d", t.day, t.month + 1, t.years + 1900, t.hours, t.minutes);
    }
}
