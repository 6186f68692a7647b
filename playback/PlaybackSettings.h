// The settings a playback run reads, copied on the interface thread when the run starts so that
// the decoder threads never read the settings record (and its strings) while the settings page
// writes it.
#pragma once

#include <QString>

struct PlaybackSettings {
    bool vgpu = false; // OpenGL surface: frames stay planar YUV
    bool vlow = false; // prefer the low-complexity variant
    int vquality = 1;  // 1 high, 2 medium, 3 low (scaler choice)
    int aamp = 0;      // volume is multiplied by aamp + 1
    int arate = 0;     // output sample rate, 0 = device's own
    int amono = 0;     // 1: one output channel
    QString adevice = QStringLiteral("Default Output Device");
    QString asample = QStringLiteral("Auto"); // "Auto", "Int16", "Int32", "Float", "UInt8"
    int pcache = 2;                           // read-ahead wait target in MiB
    bool pcont = true;                        // resume at the stored position
    // Not a setting of the record: benchmarks set it to compare with the reader waiting for the
    // whole cache every time, whatever the link delivers.
    bool fixedReadAhead = false;

    // The one mapping from the settings record to this snapshot; call it on the interface thread
    // as PlaybackSettings::From(*CONFS).
    template <class Record> static PlaybackSettings From(const Record &r) {
        PlaybackSettings s;
        s.vgpu = r.vgpu;
        s.vlow = r.vlow;
        s.vquality = r.vquality;
        s.aamp = r.aamp;
        s.arate = r.arate;
        s.amono = r.amono;
        s.adevice = r.adevice;
        s.asample = r.asample;
        s.pcache = r.pcache;
        s.pcont = r.pcont;
        return s;
    }
};
