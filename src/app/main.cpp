// qv: the program's entry.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("qv"));
    window.resize(772, 610);
    window.show();
    return app.exec();
}
