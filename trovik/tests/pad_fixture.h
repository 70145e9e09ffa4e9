// Shared by the pad tests: a simulated sign pad on a pseudo-terminal and a
// library folder of the test's own (TrovikCfg.ini mapping COM3 to the pad,
// the log folder).
#pragma once

#include "tools/signpad-sim/signpad_sim.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/keys.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>
#include <memory>
#include <string>

class PadFixture {
public:
    static constexpr int kPort = 3;

    // A fresh folder and pad; settings with SIGN_PORT=signPort and the log on.
    bool start(signpad::Config config = {}, int signPort = kPort)
    {
        stop();
        dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid())
            return false;
        trovik::Set_Module_Folder(dir->path().toStdString());
        // The pad holds the library's master key.
        config.masterKey = std::string(trovik::Library_Keys().masterKey, 16);
        sim = std::make_unique<signpad::Simulator>(config);
        std::string error;
        if (!sim->start(&error)) {
            qWarning("simulator: %s", error.c_str());
            return false;
        }
        writeSettings(signPort);
        trovik::Set_Log_Flag(true);   // as the settings read would set it
        return true;
    }

    void writeSettings(int signPort, const char* logFlag = "Y")
    {
        std::ofstream ini(dir->filePath("TrovikCfg.ini").toStdString(), std::ios::trunc);
        ini << "[Config]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=" << signPort << "\r\nLOG_FLAG=" << logFlag
            << "\r\n[Ports]\r\nCOM" << kPort << "=" << sim->devicePath() << "\r\n";
    }

    void stop()
    {
        if (sim)
            sim->stop();
        sim.reset();
        trovik::Set_Module_Folder({});
        dir.reset();
    }

    ~PadFixture() { stop(); }

    QByteArray logText() const
    {
        QFile f(QString::fromStdString(trovik::Log_File_Path()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The port is closed and its mark cleared after every exchange.
    static bool portClosed()
    {
        return trovik::Comport_stat.load() == 0 && !trovik::Pad_Port() &&
               trovik::Serial_Port_Used.load() == 0;
    }

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<signpad::Simulator> sim;
};
