<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>JournalTexts</name>
    <message>
        <source>Поверка</source>
        <translation>Verified</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Заключение</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>Стенд</source>
        <translation>Bench</translation>
    </message>
    <message>
        <source>Прогон/место</source>
        <translation>Run/position</translation>
    </message>
    <message>
        <source>Пользователь</source>
        <translation>Logged in as</translation>
    </message>
    <message>
        <source>Поверитель</source>
        <translation>Metrologist</translation>
    </message>
    <message>
        <source>Владелец</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>Наклейка</source>
        <translation>Sticker</translation>
    </message>
    <message>
        <source>Реестр</source>
        <translation>Registry</translation>
    </message>
    <message>
        <source>Код записи</source>
        <translation>Id</translation>
    </message>
    <message>
        <source>Срок</source>
        <translation>Due</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Последняя поверка</source>
        <translation>Last verified</translation>
    </message>
    <message>
        <source>пригоден</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>не пригоден</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>без заключения</source>
        <translation>no-result</translation>
    </message>
    <message>
        <source>первичная</source>
        <translation>primary</translation>
    </message>
    <message>
        <source>периодическая</source>
        <translation>periodic</translation>
    </message>
    <message>
        <source>не передана</source>
        <translation>not sent</translation>
    </message>
    <message>
        <source>в файле выгрузки</source>
        <translation>in upload file</translation>
    </message>
    <message>
        <source>передана</source>
        <translation>sent</translation>
    </message>
    <message>
        <source>в %1 от %2</source>
        <translation>in %1 of %2</translation>
    </message>
    <message>
        <source>передана в %1 от %2</source>
        <translation>sent in %1 of %2</translation>
    </message>
    <message>
        <source>просрочена</source>
        <translation>overdue</translation>
    </message>
    <message>
        <source>подходит срок</source>
        <translation>due</translation>
    </message>
</context>
<context>
    <name>tesmar::JournalWindow</name>
    <message>
        <source>все</source>
        <translation>any</translation>
    </message>
    <message>
        <source>&amp;Открыть протокол</source>
        <translation>&amp;Open protocol</translation>
    </message>
    <message>
        <source>&amp;Импорт папки...</source>
        <translation>&amp;Import folder...</translation>
    </message>
    <message>
        <source>&amp;Данные для реестра...</source>
        <translation>Registry &amp;details...</translation>
    </message>
    <message>
        <source>&amp;Файл выгрузки...</source>
        <translation>&amp;Upload file...</translation>
    </message>
    <message>
        <source>Подтвердить в&amp;ыгрузку...</source>
        <translation>&amp;Confirm upload...</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>&amp;Настройки лаборатории...</source>
        <translation>&amp;Lab settings...</translation>
    </message>
    <message>
        <source>&amp;Печать...</source>
        <translation>&amp;Print...</translation>
    </message>
    <message>
        <source>&amp;Экспорт CSV...</source>
        <translation>&amp;Export CSV...</translation>
    </message>
    <message>
        <source>Журнал поверок</source>
        <translation>Journal of verifications</translation>
    </message>
    <message>
        <source>Ж&amp;урнал</source>
        <translation>&amp;Journal</translation>
    </message>
    <message>
        <source>Сроки пов&amp;ерки</source>
        <translation>D&amp;ue for verification</translation>
    </message>
    <message>
        <source>ГГГГ-ММ-ДД</source>
        <translation>YYYY-MM-DD</translation>
    </message>
    <message>
        <source>любой текст в строке</source>
        <translation>any text shown</translation>
    </message>
    <message>
        <source>Заводской номер, с нулями впереди или без</source>
        <translation>The serial number, with or without leading zeros</translation>
    </message>
    <message>
        <source>&amp;Заводской номер:</source>
        <translation>&amp;Serial:</translation>
    </message>
    <message>
        <source>&amp;С даты:</source>
        <translation>&amp;From:</translation>
    </message>
    <message>
        <source>&amp;По дату:</source>
        <translation>&amp;To:</translation>
    </message>
    <message>
        <source>&amp;Найти:</source>
        <translation>F&amp;ind:</translation>
    </message>
    <message>
        <source>За&amp;ключение:</source>
        <translation>&amp;Verdict:</translation>
    </message>
    <message>
        <source>&amp;Вид:</source>
        <translation>&amp;Kind:</translation>
    </message>
    <message>
        <source>С&amp;тенд:</source>
        <translation>&amp;Bench:</translation>
    </message>
    <message>
        <source>&amp;Реестр:</source>
        <translation>&amp;Registry:</translation>
    </message>
    <message>
        <source>Папка протоколов для импорта</source>
        <translation>Import protocol folder</translation>
    </message>
    <message>
        <source>Импорт отменён. Добавлено: %1.</source>
        <translation>Import cancelled. %1 added.</translation>
    </message>
    <message>
        <source>Настройки лаборатории не выбраны: в них интервал между поверками.</source>
        <translation>No lab settings chosen: they hold the interval between verifications.</translation>
    </message>
    <message>
        <source>Дней &amp;вперёд:</source>
        <translation>Days &amp;ahead:</translation>
    </message>
    <message>
        <source>Экспорт сроков поверки</source>
        <translation>Export the due list</translation>
    </message>
    <message>
        <source>сроки-поверки.csv</source>
        <translation>due.csv</translation>
    </message>
    <message>
        <source>Таблицы CSV (*.csv)</source>
        <translation>CSV tables (*.csv)</translation>
    </message>
    <message>
        <source>«%1» — не дата вида ГГГГ-ММ-ДД</source>
        <translation>&quot;%1&quot; is not a day as YYYY-MM-DD</translation>
    </message>
    <message>
        <source>Записей: %1</source>
        <translation>%1 entries</translation>
    </message>
    <message>
        <source>%1 (не учтено); %2</source>
        <translation>%1 (ignored); %2</translation>
    </message>
    <message>
        <source>Не удалось прочитать журнал</source>
        <translation>Reading the journal failed</translation>
    </message>
    <message>
        <source>Не читаются и пропущены: %1</source>
        <translation>Unreadable and skipped: %1</translation>
    </message>
    <message>
        <source>Копию протокола не удалось записать во временную папку.</source>
        <translation>The protocol&apos;s copy could not be written to a temporary folder.</translation>
    </message>
    <message>
        <source>Протокол не открылся: нет программы для просмотра. Его копия: %1</source>
        <translation>The protocol did not open: no viewer. Its copy: %1</translation>
    </message>
    <message>
        <source>Открыта копия протокола: %1</source>
        <translation>Opened the protocol&apos;s copy: %1</translation>
    </message>
    <message>
        <source>Не удалось открыть протокол</source>
        <translation>Opening the protocol failed</translation>
    </message>
    <message>
        <source>Данные для реестра не записаны: %1</source>
        <translation>Registry details not set: %1</translation>
    </message>
    <message>
        <source>Не удалось записать данные для реестра</source>
        <translation>Setting the registry details failed</translation>
    </message>
    <message>
        <source>Данные для реестра записаны, записей: %1. </source>
        <translation>Registry details set for %1 entries. </translation>
    </message>
    <message>
        <source>Данные для реестра</source>
        <translation>Registry details</translation>
    </message>
    <message>
        <source>у записей разное; не менять</source>
        <translation>differs between entries; left as it is</translation>
    </message>
    <message>
        <source>&amp;Поверитель:</source>
        <translation>&amp;Metrologist:</translation>
    </message>
    <message>
        <source>&amp;Владелец:</source>
        <translation>&amp;Owner:</translation>
    </message>
    <message>
        <source>&amp;Наклейка:</source>
        <translation>&amp;Sticker:</translation>
    </message>
    <message>
        <source>Записей выбрано: %1. Пустое поле стирает значение.</source>
        <translation>Entries selected: %1. An empty field clears the value.</translation>
    </message>
    <message>
        <source>&amp;Записать</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Настройки лаборатории: %1</source>
        <translation>Lab settings: %1</translation>
    </message>
    <message>
        <source>Настройки лаборатории</source>
        <translation>Lab settings</translation>
    </message>
    <message>
        <source>Настройки (*.ini)</source>
        <translation>Settings (*.ini)</translation>
    </message>
    <message>
        <source>Файл выгрузки не записан: в выбранном нечего передавать.</source>
        <translation>No upload file written: nothing selected is to be sent.</translation>
    </message>
    <message>
        <source>Записан файл выгрузки: %1.</source>
        <translation>Upload file written: %1.</translation>
    </message>
    <message>
        <source>Записи в выгрузке %1 (%2 от %3), ещё не подтверждённой и не отозванной, не записаны снова: %4.</source>
        <translation>Entries in upload %1 (%2 of %3), neither confirmed nor withdrawn, not written again: %4.</translation>
    </message>
    <message>
        <source>Без заключения, не передаются: %1.</source>
        <translation>Without a verdict, not sent: %1.</translation>
    </message>
    <message>
        <source>Файл выгрузки</source>
        <translation>Upload file</translation>
    </message>
    <message>
        <source>Файлы выгрузки (*.xml)</source>
        <translation>Upload files (*.xml)</translation>
    </message>
    <message>
        <source>Выгрузка %1 уже подтверждена.</source>
        <translation>Upload %1 already confirmed.</translation>
    </message>
    <message>
        <source>Выгрузка %1 подтверждена: передано записей: %2.</source>
        <translation>Upload %1 confirmed: %2 entries sent.</translation>
    </message>
    <message>
        <source>Нет файла %1.</source>
        <translation>No file %1.</translation>
    </message>
    <message>
        <source>Ни одна выгрузка этого журнала не совпадает с файлом %1 байт в байт: ничего не изменено. Файл, сохранённый заново после записи, уже не тот.</source>
        <translation>No upload of this journal holds exactly the bytes of %1: nothing changed. A file saved again after it was written is no longer the one recorded.</translation>
    </message>
    <message>
        <source>Выгрузка файла %1 отозвана: её записи снова не переданы; ничего не подтверждено.</source>
        <translation>The upload of %1 was withdrawn: its entries are not sent again; nothing confirmed.</translation>
    </message>
    <message>
        <source>Файл, принятый реестром</source>
        <translation>The file the registry took</translation>
    </message>
    <message>
        <source>Выберите настройки лаборатории: в них интервал между поверками.</source>
        <translation>Choose the lab settings: they hold the interval between verifications.</translation>
    </message>
    <message>
        <source>Сегодня %1; подходит срок или просрочена поверка: %2.</source>
        <translation>Today is %1; due or overdue: %2.</translation>
    </message>
    <message>
        <source>Сроки поверки записаны в %1.</source>
        <translation>Due list written to %1.</translation>
    </message>
    <message>
        <source>Файл %1 не записан.</source>
        <translation>File %1 not written.</translation>
    </message>
    <message>
        <source>Сроки поверки на %1, дней вперёд: %2</source>
        <translation>Due for verification on %1, days ahead: %2</translation>
    </message>
    <message>
        <source>Временная папка для печати не создана.</source>
        <translation>No temporary folder for printing could be made.</translation>
    </message>
    <message>
        <source>Сроки поверки для печати записаны в %1; программы для просмотра нет.</source>
        <translation>The due list to print is written to %1; there is no viewer.</translation>
    </message>
    <message>
        <source>Сроки поверки для печати открыты: %1</source>
        <translation>The due list to print is open: %1</translation>
    </message>
    <message>
        <source>Импорт...</source>
        <translation>Importing...</translation>
    </message>
    <message>
        <source>Импорт: добавлено %1, уже в журнале %2, не принято %3.</source>
        <translation>Imported: %1 added, %2 already in the journal, %3 not taken.</translation>
    </message>
    <message>
        <source>наклейка «%1» не принята: номер наклейки — 11 цифр.</source>
        <translation>sticker &quot;%1&quot; not taken: a sticker&apos;s number is 11 digits.</translation>
    </message>
    <message>
        <source>владелец не принят: нужен текст до 512 знаков без управляющих символов.</source>
        <translation>owner not taken: a text of up to 512 characters without control characters is needed.</translation>
    </message>
    <message>
        <source>поверитель не принят: нужен текст до 128 знаков без управляющих символов.</source>
        <translation>metrologist not taken: a text of up to 128 characters without control characters is needed.</translation>
    </message>
    <message>
        <source>Подробности: %1</source>
        <translation>Details: %1</translation>
    </message>
    <message>
        <source>Файл выгрузки не записан.</source>
        <translation>No upload file written.</translation>
    </message>
    <message>
        <source>Файл %1 не читается.</source>
        <translation>File %1 cannot be read.</translation>
    </message>
    <message>
        <source>Выгрузка не подтверждена.</source>
        <translation>Upload not confirmed.</translation>
    </message>
    <message>
        <source>Настройки лаборатории не читаются.</source>
        <translation>The lab settings cannot be read.</translation>
    </message>
    <message>
        <source>Не удалось прочитать журнал.</source>
        <translation>Reading the journal failed.</translation>
    </message>
    <message>
        <source>Импорт прерван. Добавлено: %1.</source>
        <translation>Import stopped. %1 added.</translation>
    </message>
    <message>
        <source>Папка %1 не читается (подробности: %2).</source>
        <translation>Folder %1 cannot be read (details: %2).</translation>
    </message>
    <message>
        <source>%1: рядом нет протокола (.htm).</source>
        <translation>%1: no protocol (.htm) beside it.</translation>
    </message>
    <message>
        <source>%1 не читается (подробности: %2).</source>
        <translation>%1 cannot be read (details: %2).</translation>
    </message>
    <message>
        <source>%1: журнал не принял (подробности: %2).</source>
        <translation>%1: the journal did not take it (details: %2).</translation>
    </message>
    <message>
        <source>Истори&amp;я</source>
        <translation>Histor&amp;y</translation>
    </message>
    <message>
        <source>Выберите строку журнала: здесь будут все поверки её регистратора.</source>
        <translation>Select a row of the journal: every verification of its recorder is shown here.</translation>
    </message>
    <message>
        <source>Отклонение напряжения</source>
        <translation>Voltage deviation</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Несимметрия</source>
        <translation>Unbalance</translation>
    </message>
    <message>
        <source>Гармоники</source>
        <translation>Harmonics</translation>
    </message>
    <message>
        <source>Провалы</source>
        <translation>Dips</translation>
    </message>
    <message>
        <source>Перенапряжения</source>
        <translation>Overvoltages</translation>
    </message>
    <message>
        <source>Длительность событий</source>
        <translation>Event duration</translation>
    </message>
    <message>
        <source>Регистратор № %1: наибольшая погрешность группы в долях допуска</source>
        <translation>Recorder No. %1: each group's largest error as a share of its tolerance</translation>
    </message>
    <message>
        <source>Поверка</source>
        <translation>Verified</translation>
    </message>
    <message>
        <source>Доля допуска, %</source>
        <translation>Share of the tolerance, %</translation>
    </message>
    <message>
        <source>Допуск (100 %)</source>
        <translation>Tolerance (100 %)</translation>
    </message>
    <message>
        <source>Поверок: %1, последняя %2.</source>
        <translation>Verifications: %1, the latest %2.</translation>
    </message>
</context>
</TS>
