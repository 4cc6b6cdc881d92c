// io.github.melodeck.Open: how a second start of the program hands its files to the one
// that runs (see HandOver.h). The files are appended in their order, lists loaded as lists,
// and the first of them plays, as when they are named on the command line.
#pragma once

#include <QByteArrayList>
#include <QDBusAbstractAdaptor>

class CMprisService;

class COpenAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.melodeck.Open")

  public:
    explicit COpenAdaptor(CMprisService* service);

  public slots:
    // Absolute paths as bytes (a Linux file name need not be UTF-8); relative ones, which
    // would name files of another folder here, are left out. A call with a path longer
    // than the system opens is refused whole. Hand-overs are taken one at a time, whole
    // and in the order they came.
    void OpenFiles(const QByteArrayList& paths);

  private:
    CMprisService* m_service;
};
